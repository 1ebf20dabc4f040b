#!/usr/bin/env bash
# Start-up benchmark: Nimbex against three references built in the same tree, a
# minimal Win32 window, the same window drawing one line of Chinese text, and
# the same window adding one tray icon before its first paint (the platform's
# own cost of an icon), all under the same Wine prefix and display in one run,
# started in turn (one start of each per round) so that a change of the
# machine's load touches all alike.
# Each program measures itself: milliseconds from process creation to its first
# completed paint, and its peak working set then. Reports medians, every ratio
# between the four, and the load average before and after.
# Usage: bench/startup/run.sh [ROUNDS]    (after ./nimbex build; default 10)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${NIMBEX_BUILD_DIR:-$ROOT/build}"
DIST="${NIMBEX_DIST_DIR:-$ROOT/dist}/win64"
RUNS=${1:-10}
export WINEPREFIX="$BUILD/wineprefix" WINEDEBUG=-all LC_ALL=zh_CN.UTF-8 WINEDLLOVERRIDES="mscoree,mshtml="
WINE=/usr/lib/wine/wine64
work=$(mktemp -d)
source "$ROOT/scripts/xvfb.sh"
cleanup() { /usr/lib/wine/wineserver -k 2>/dev/null || true; stop_xvfb; rm -rf "$work"; }
trap cleanup EXIT

[ -n "${DISPLAY:-}" ] || start_xvfb
"$WINE" wineboot >/dev/null 2>&1 || true

start_once() {   # $1 label, $2 exe: one measured start
    NIMBEX_STARTUP_PROBE="$(echo "Z:$work/$1.txt" | tr / '\\')" NIMBEX_STARTUP_PROBE_EXIT=1 \
        timeout 60 "$WINE" "$2" >/dev/null 2>&1 || true
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

NIMBEX="$DIST/Nimbex.exe" MIN="$BUILD/win64/bench/min_window.exe" TEXT="$BUILD/win64/bench/min_text_window.exe"
TRAY="$BUILD/win64/bench/min_tray_window.exe"
labels="nimbex minimal text tray"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for round in $(seq 0 "$RUNS"); do
    start_once nimbex "$NIMBEX"; start_once minimal "$MIN"; start_once text "$TEXT"; start_once tray "$TRAY"
    [ "$round" = 0 ] && rm -f "$work"/*.txt   # the warm-up round fills caches only
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
for label in $labels; do
    [ -s "$work/$label.txt" ] || { echo "no measurement from $label" >&2; exit 1; }
done

col() { cut -d' ' -f"$2" "$work/$1.txt" | median; }
names="Nimbex minimal Chinese-text tray"
times="$(for l in $labels; do col "$l" 1; done | tr '\n' ' ')"
sets="$(for l in $labels; do col "$l" 2; done | tr '\n' ' ')"
awk -v runs="$RUNS" -v names="$names" -v times="$times" -v sets="$sets" \
    -v lb="$load_before" -v la="$load_after" -v cpus="$(nproc)" '
function ratios(v,    i, j, line) {
    for (i = 1; i <= n; i++)
        for (j = i + 1; j <= n; j++)
            line = line sprintf("%s/%s %.2f   ", name[i], name[j], v[i] / v[j])
    return line
}
BEGIN {
    n = split(names, name, " "); split(times, t, " "); split(sets, w, " ")
    printf "rounds:                    %d (one start of each program per round, after a warm-up round)\n", runs
    printf "load average (1/5/15 min): %s before, %s after, on %d CPUs\n", lb, la, cpus
    printf "entry to first paint (ms): Nimbex %.1f   minimal window %.1f   Chinese-text window %.1f   tray window %.1f\n", t[1], t[2], t[3], t[4]
    printf "  ratios:                  %s\n", ratios(t)
    printf "peak working set (KiB):    Nimbex %.0f   minimal window %.0f   Chinese-text window %.0f   tray window %.0f\n", w[1] / 1024, w[2] / 1024, w[3] / 1024, w[4] / 1024
    printf "  ratios:                  %s\n", ratios(w)
}'
