#!/usr/bin/env bash
# Start-up benchmark: Nimbex against a minimal Win32 window built in the same
# tree, both under the same Wine prefix and display in one run. Each program
# measures itself: milliseconds from process creation to its first completed
# paint, and its peak working set then. Reports medians and Nimbex/minimal ratios.
# Usage: bench/startup/run.sh [RUNS]    (after ./nimbex build)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${NIMBEX_BUILD_DIR:-$ROOT/build}"
DIST="${NIMBEX_DIST_DIR:-$ROOT/dist}/win64"
RUNS=${1:-10}
export WINEPREFIX="$BUILD/wineprefix" WINEDEBUG=-all LC_ALL=zh_CN.UTF-8 WINEDLLOVERRIDES="mscoree,mshtml="
WINE=/usr/lib/wine/wine64
work=$(mktemp -d)
cleanup() { /usr/lib/wine/wineserver -k 2>/dev/null || true; [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
    export DISPLAY=:177
    Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
    sleep 1
fi
"$WINE" wineboot >/dev/null 2>&1 || true

measure() {   # $1 label, $2 exe: RUNS measured starts after one warm-up start
    local out="$work/$1.txt" i
    for i in $(seq 0 "$RUNS"); do
        NIMBEX_STARTUP_PROBE="$(echo "Z:$out" | tr / '\\')" NIMBEX_STARTUP_PROBE_EXIT=1 \
            timeout 60 "$WINE" "$2" >/dev/null 2>&1 || true
        [ "$i" = 0 ] && rm -f "$out"   # the warm-up start fills caches only
    done
    [ -s "$out" ] || { echo "no measurement from $1" >&2; exit 1; }
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

measure nimbex "$DIST/Nimbex.exe"
measure minimal "$BUILD/win64/bench/min_window.exe"

n_ms=$(cut -d' ' -f1 "$work/nimbex.txt" | median)
m_ms=$(cut -d' ' -f1 "$work/minimal.txt" | median)
n_ws=$(cut -d' ' -f2 "$work/nimbex.txt" | median)
m_ws=$(cut -d' ' -f2 "$work/minimal.txt" | median)
awk -v runs="$RUNS" -v nm="$n_ms" -v mm="$m_ms" -v nw="$n_ws" -v mw="$m_ws" 'BEGIN {
    printf "runs per program:          %d (after one warm-up start each)\n", runs
    printf "entry to first paint (ms): Nimbex %.1f   minimal window %.1f   ratio %.2f\n", nm, mm, nm / mm
    printf "peak working set (KiB):    Nimbex %.0f   minimal window %.0f   ratio %.2f\n", nw / 1024, mw / 1024, nw / mw
}'
