#!/usr/bin/env bash
# Checks the shipped files of both builds without running them: the machine
# type, only system DLLs among the imports, the version resource and
# the manifest, undecorated names for every export of the 32-bit DLLs, and the
# ordinals by which the program binds the tunnel library.
# Usage: check_binaries.sh DIST   (DIST holds win32/ and win64/)
set -u
dist=$1
fail=0
complain() { echo "FAIL: $*"; fail=1; }

# What a Windows machine has in its system folder; anything else a shipped
# file imports (a compiler runtime, zlib1.dll) would stop it from loading.
SYSTEM_DLLS="advapi32.dll bcrypt.dll comctl32.dll comdlg32.dll crypt32.dll dnsapi.dll gdi32.dll
gdiplus.dll imm32.dll iphlpapi.dll kernel32.dll msimg32.dll msvcrt.dll netapi32.dll ole32.dll
oleacc.dll oleaut32.dll rpcrt4.dll secur32.dll setupapi.dll shell32.dll shlwapi.dll user32.dll
uxtheme.dll version.dll wininet.dll winmm.dll ws2_32.dll wsock32.dll"
SYSTEM_DLLS=$(tr ' ' '\n' <<<"$SYSTEM_DLLS")

check_exe() {   # $1 arch, $2 file, $3 expected objdump format
    local arch=$1 file=$2 format=$3 objdump=$4
    [ -f "$file" ] || { complain "$file is missing"; return; }
    "$objdump" -f "$file" | grep -q "file format $format" || complain "$file is not $format"
    local imports
    imports=$("$objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z')
    local dll
    for dll in $imports; do
        grep -qx "$dll" <<<"$SYSTEM_DLLS" || complain "$file imports $dll, which Windows does not provide"
    done
}

check_resources() {   # $1 file, $2... resource kinds it must hold: version manifest icon
    local file=$1
    shift
    [ -f "$file" ] || return
    python3 - "$file" "$@" <<'PY' || fail=1
import struct, sys
data = open(sys.argv[1], 'rb').read()
pe = struct.unpack_from('<I', data, 0x3c)[0]
nsec = struct.unpack_from('<H', data, pe + 6)[0]
optsize = struct.unpack_from('<H', data, pe + 20)[0]
sec = pe + 24 + optsize
types = set()
for i in range(nsec):
    name, vsize, vaddr, rsize, raddr = struct.unpack_from('<8sIIII', data, sec + 40 * i)
    if name.rstrip(b'\0') == b'.rsrc':
        n_named, n_id = struct.unpack_from('<HH', data, raddr + 12)
        for e in range(n_named + n_id):
            ident, _ = struct.unpack_from('<II', data, raddr + 16 + 8 * e)
            types.add(ident)
kinds = {'version': 16, 'manifest': 24, 'icon': 14}
missing = [n for n in sys.argv[2:] if kinds[n] not in types]
if missing:
    print('FAIL: %s lacks %s' % (sys.argv[1], ', '.join(missing)))
    sys.exit(1)
PY
}

check_exports_undecorated() {   # 32-bit DLLs: a name a loader asks for must carry no @N
    local file
    for file in "$dist"/win32/*.dll; do
        [ -f "$file" ] || continue
        local decorated
        decorated=$(i686-w64-mingw32-objdump -p "$file" |
                    sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | grep -E '@[0-9]+$')
        [ -n "$decorated" ] && complain "$(basename "$file") exports decorated names: $decorated"
    done
}

check_tunnel_ordinals() {   # the program binds DLL_STUN by ordinal: 14 state, 15 stop, 21 start
    local file="$dist/win32/DLL_STUN.dll"
    [ -f "$file" ] || { complain "$file is missing"; return; }
    local dump base want name index
    dump=$(i686-w64-mingw32-objdump -p "$file")
    base=$(sed -n 's/.*Ordinal Base[[:space:]]*\([0-9][0-9]*\).*/\1/p' <<<"$dump" | head -1)
    for want in "14 TunnelState" "15 TunnelStop" "21 TunnelStart"; do
        name=${want#* }
        index=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" |
                sed -n "s/^\s*\[ *\([0-9]*\)\] $name$/\1/p" | head -1)
        [ -n "$index" ] && [ -n "$base" ] && [ $((index + base)) -eq "${want%% *}" ] ||
            complain "DLL_STUN.dll: $name is not ordinal ${want%% *}"
    done
}

# What the program binds as it starts: what its first frame needs. Everything
# else (common controls, the network, the shell, accessibility) binds when
# first called; a plain import of it would cost every start its loading.
BOUND_AT_START="advapi32.dll gdi32.dll gdiplus.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll user32.dll"
check_bound_at_start() {   # $1 file, $2 objdump
    local file=$1 objdump=$2 dll
    [ -f "$file" ] || return
    for dll in $("$objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z'); do
        grep -qw "$dll" <<<"$BOUND_AT_START" || complain "$(basename "$file") binds $dll as it starts"
    done
}

check_exports() {   # $1 file, $2 objdump, then the names the file must export
    local file=$1 objdump=$2
    shift 2
    [ -f "$file" ] || { complain "$file is missing"; return; }
    local names name
    names=$("$objdump" -p "$file" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
            sed -n 's/^\s*\[\s*[0-9]*\]\s*//p')
    for name in "$@"; do
        grep -qx "$name" <<<"$names" || complain "$(basename "$file") does not export $name"
    done
}

# The uninstaller script finds the plug-in's two exports by these names.
check_exports "$dist/win32/KRSetupSkinDll.dll" i686-w64-mingw32-objdump InitKRSkinEngine KRSendMessage
check_exports "$dist/win64/KRSetupSkinDll.dll" x86_64-w64-mingw32-objdump InitKRSkinEngine KRSendMessage
check_resources "$dist/win32/KRSetupSkinDll.dll" version
# The installer: 32-bit for shipping, 64-bit for the tests.
check_exe win32 "$dist/win32/NimbexSetup.exe" pei-i386 i686-w64-mingw32-objdump
check_exe win64 "$dist/win64/NimbexSetup.exe" pei-x86-64 x86_64-w64-mingw32-objdump

for exe in Nimbex.exe; do
    check_exe win32 "$dist/win32/$exe" pei-i386 i686-w64-mingw32-objdump
    check_exe win64 "$dist/win64/$exe" pei-x86-64 x86_64-w64-mingw32-objdump
    check_resources "$dist/win32/$exe" version manifest icon
    check_resources "$dist/win64/$exe" version manifest icon
    check_bound_at_start "$dist/win32/$exe" i686-w64-mingw32-objdump
    check_bound_at_start "$dist/win64/$exe" x86_64-w64-mingw32-objdump
done
for f in "$dist"/win32/*.exe "$dist"/win32/*.dll; do
    [ -f "$f" ] && check_exe win32 "$f" pei-i386 i686-w64-mingw32-objdump
done
check_exports_undecorated
check_tunnel_ordinals
[ $fail = 0 ] && echo "shipped binaries: ok"
exit $fail
