#!/usr/bin/env bash
# Makes a delay-import library for one system DLL from the toolchain's import
# library: every function the DLL exports binds when first called. Objects of
# the import library that are not import stubs (ws2_32's in6addr_any, shell32's
# CLSIDs) are copied in as they are.
# Usage: make_delay_lib.sh TOOL_PREFIX ARCH SYSTEM_LIB DLL OUT_LIB
set -euo pipefail
prefix=$1 arch=$2 system_lib=$3 dll=$4 out=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Import stubs define __imp_<name> (x86_64) or __imp__<name>[@N] (i686).
strip='s/^__imp_//'
[ "$arch" = win32 ] && strip='s/^__imp__//'
{
    echo "LIBRARY $dll.dll"
    echo "EXPORTS"
    "${prefix}nm" -g --defined-only "$system_lib" | awk '{print $NF}' | grep '^__imp_' | sed "$strip" | sort -u
} >"$work/$dll.def"

# -k: the 32-bit DLLs export their stdcall names without @N.
kill_at=()
[ "$arch" = win32 ] && kill_at=(-k)
rm -f "$out"
"${prefix}dlltool" "${kill_at[@]}" --input-def "$work/$dll.def" --dllname "$dll.dll" --output-delaylib "$out"

# The 32-bit linker leaves a delay-import address slot in .idata$5 empty
# instead of pointing it at its stub, so the first call jumps to 0. The
# slots, the name table and the names move to sections of their own, named
# per member so that slots and names sort into the same order (the loader
# helper finds a slot's name by its index).
if [ "$arch" = win32 ]; then
    mkdir "$work/members"
    (cd "$work/members" && "${prefix}ar" x "$out")
    index=0
    for member in $("${prefix}ar" t "$out"); do
        case $member in
            *_h.o) key=00000 ;;
            *_t.o) key=99999 ;;
            *) index=$((index + 1)); key=$(printf '%05d' "$index") ;;
        esac
        "${prefix}objcopy" --rename-section ".idata\$5=.data\$nxdl_${dll}_a${key}" \
                           --rename-section ".idata\$4=.data\$nxdl_${dll}_b${key}" \
                           --rename-section ".idata\$6=.rdata\$nxdl_${dll}_names" \
                           --rename-section ".idata\$7=.rdata\$nxdl_${dll}_names" "$work/members/$member"
    done
    rm -f "$out"
    (cd "$work/members" && "${prefix}ar" rcs "$out" ./*.o)
fi

# Members that define neither an import stub nor an import table's head or tail.
"${prefix}nm" -A -g --defined-only "$system_lib" 2>/dev/null |
    awk '{split($1, p, ":"); member = p[2]; sym = $NF
          seen[member] = 1
          if (sym ~ /^__imp_/ || sym ~ /_head_/ || sym ~ /_iname$/ || sym ~ /^__IMPORT_DESCRIPTOR/ || sym ~ /^__NULL_IMPORT/ || sym ~ /_NULL_THUNK_DATA$/) stub[member] = 1}
         END {for (m in seen) if (!(m in stub)) print m}' >"$work/static-members"
if [ -s "$work/static-members" ]; then
    (cd "$work" && xargs -a static-members "${prefix}ar" x "$system_lib")
    (cd "$work" && xargs -a static-members "${prefix}ar" rs "$out")
fi
