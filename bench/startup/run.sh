#!/usr/bin/env bash
# Start-up benchmark: Nimbex against two references built in the same tree, a
# minimal Win32 window and the same window drawing one line of Chinese text, all
# under the same Wine prefix and display in one run, started in turn (one start
# of each per round) so that a change of the machine's load touches all alike.
# Each program measures itself: milliseconds from process creation to its first
# completed paint, and its peak working set then. Reports medians, ratios to
# each reference, and the load average before and after.
# Usage: bench/startup/run.sh [ROUNDS]    (after ./nimbex build; default 10)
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

start_once() {   # $1 label, $2 exe: one measured start
    NIMBEX_STARTUP_PROBE="$(echo "Z:$work/$1.txt" | tr / '\\')" NIMBEX_STARTUP_PROBE_EXIT=1 \
        timeout 60 "$WINE" "$2" >/dev/null 2>&1 || true
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

NIMBEX="$DIST/Nimbex.exe" MIN="$BUILD/win64/bench/min_window.exe" TEXT="$BUILD/win64/bench/min_text_window.exe"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for round in $(seq 0 "$RUNS"); do
    start_once nimbex "$NIMBEX"; start_once minimal "$MIN"; start_once text "$TEXT"
    [ "$round" = 0 ] && rm -f "$work"/*.txt   # the warm-up round fills caches only
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
for label in nimbex minimal text; do
    [ -s "$work/$label.txt" ] || { echo "no measurement from $label" >&2; exit 1; }
done

col() { cut -d' ' -f"$2" "$work/$1.txt" | median; }
awk -v runs="$RUNS" -v nm="$(col nimbex 1)" -v mm="$(col minimal 1)" -v tm="$(col text 1)" \
    -v nw="$(col nimbex 2)" -v mw="$(col minimal 2)" -v tw="$(col text 2)" \
    -v lb="$load_before" -v la="$load_after" -v cpus="$(nproc)" 'BEGIN {
    printf "rounds:                    %d (one start of each program per round, after a warm-up round)\n", runs
    printf "load average (1/5/15 min): %s before, %s after, on %d CPUs\n", lb, la, cpus
    printf "entry to first paint (ms): Nimbex %.1f   minimal window %.1f   Chinese-text window %.1f\n", nm, mm, tm
    printf "  ratios:                  Nimbex/minimal %.2f   Nimbex/Chinese-text %.2f   Chinese-text/minimal %.2f\n", nm / mm, nm / tm, tm / mm
    printf "peak working set (KiB):    Nimbex %.0f   minimal window %.0f   Chinese-text window %.0f\n", nw / 1024, mw / 1024, tw / 1024
    printf "  ratios:                  Nimbex/minimal %.2f   Nimbex/Chinese-text %.2f\n", nw / mw, nw / tw
}'
