# The shipped 32-bit build under user-mode emulation. Sourced by ./nimbex.
# These machines run no 32-bit x86 code natively (no 32-bit syscall entry, no
# 32-bit code segments), so Wine's 32-bit side (wine32:i386) runs under
# qemu-i386 from bookworm-backports (bookworm's 7.2 ignores MAP_FIXED_NOREPLACE
# and Wine cannot map its shared user data):
# - binfmt_misc is not persistent: every run that starts 32-bit programs
#   registers qemu-i386 for i386 ELF programs (flags O, P, F) if it is not.
# - A 64-bit prefix gets its 32-bit half (syswow64) only when wineboot runs
#   while that registration is active; prepare_prefix repairs one without.
# - qemu reports hardware faults with the trap number -1, which Wine's 32-bit
#   side takes for illegal instructions: scripts/trapno_preload.c puts the
#   right number back. qemu hands it to emulated processes (QEMU_SET_ENV);
#   through $LIB, their 64-bit children load the empty twin instead.

BINFMT_DIR=/proc/sys/fs/binfmt_misc
QEMU_I386=/usr/bin/qemu-i386
# i386 and i486 ELF executables and shared objects (as qemu's binfmt table).
BINFMT_I386_MAGIC='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
BINFMT_I386_MASK='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

binfmt_ready() {
    local entry=$BINFMT_DIR/qemu-i386
    [ -f "$entry" ] && grep -qx enabled "$entry" && grep -qx enabled "$BINFMT_DIR/status" &&
        grep -qx "interpreter $QEMU_I386" "$entry" && grep -qx 'flags: [A-Z]*' "$entry" &&
        [ "$(sed -n 's/^flags: //p' "$entry" | grep -o '[OPF]' | sort | tr -d '\n')" = FOP ]
}

ensure_binfmt() {   # registers qemu-i386 for 32-bit programs; needs root once per boot
    binfmt_ready && return 0
    [ -x "$QEMU_I386" ] || { echo "nimbex: no $QEMU_I386; run ./nimbex setup" >&2; return 1; }
    [ -f "$BINFMT_DIR/register" ] || as_root mount -t binfmt_misc binfmt_misc "$BINFMT_DIR" ||
        { echo "nimbex: cannot mount binfmt_misc" >&2; return 1; }
    [ -f "$BINFMT_DIR/qemu-i386" ] && { echo -1 | as_root tee "$BINFMT_DIR/qemu-i386" >/dev/null; }
    grep -qx enabled "$BINFMT_DIR/status" || echo 1 | as_root tee "$BINFMT_DIR/status" >/dev/null
    # binfmt_misc itself decodes the \x escapes.
    printf '%s\n' ":qemu-i386:M::$BINFMT_I386_MAGIC:$BINFMT_I386_MASK:$QEMU_I386:OPF" |
        as_root tee "$BINFMT_DIR/register" >/dev/null
    binfmt_ready || { echo "nimbex: could not register qemu-i386 with binfmt_misc" >&2; return 1; }
    echo "nimbex: registered qemu-i386 for 32-bit programs (binfmt_misc)"
}

trapno_preload_dir() { echo "$BUILD/emulation"; }

build_trapno_preload() {   # the preload library and its 64-bit twin, under $BUILD/emulation/lib/
    local src="$ROOT/scripts/trapno_preload.c" dir lib32 lib64
    dir=$(trapno_preload_dir)
    lib32=$dir/lib/i386-linux-gnu/libnxtrapno.so lib64=$dir/lib/x86_64-linux-gnu/libnxtrapno.so
    [ "$lib32" -nt "$src" ] && [ "$lib64" -nt "$src" ] && return 0
    mkdir -p "$(dirname "$lib32")" "$(dirname "$lib64")"
    local flags=(-O2 -fPIC -shared -nostdlib -fno-stack-protector -Wall -Wextra -Werror)
    gcc -m32 "${flags[@]}" -o "$lib32" "$src" &&
        gcc "${flags[@]}" -DNX_TRAPNO_NOOP -o "$lib64" "$src" ||
        { rm -f "$lib32" "$lib64"; echo "nimbex: cannot build the trap-number preload library" >&2; return 1; }
}

use_emulation() {   # everything a run of 32-bit programs needs; exports QEMU_SET_ENV
    ensure_binfmt && build_trapno_preload || return 1
    export QEMU_SET_ENV="LD_PRELOAD=$(trapno_preload_dir)/\$LIB/libnxtrapno.so"
}

prefix_has_wow64() { [ -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; }

# For runs of the x86_64 build alone: an unknown CPU model stops qemu-i386 at
# once, so the fresh prefixes of their worlds skip the 32-bit half (half a
# minute each under emulation) and nothing 32-bit starts by accident.
NO_32BIT_RUNS=QEMU_CPU=none-in-x86_64-runs
