#!/usr/bin/env bash
# The UI-thread stalls of the main window while its check and link check run
# with the real workers, against a bare Win32 window in the same run, in the
# provider's world (net_world.sh, a healthy customer domain): the longest
# stall and the 99th percentile of both, over at least 5 rounds, with the
# machine's load average before and after. Goals: p99 at most twice the bare
# window's, the longest at most the bare window's longest plus 16 ms.
# Not part of ./nimbex test.
#   bench/window/run.sh [ROUNDS]     (needs root, ./nimbex build first; default 5)
set -u
rounds=${1:-5}
[ "$rounds" -ge 5 ] 2>/dev/null || { echo "bench: at least 5 rounds" >&2; exit 2; }
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${NIMBEX_BUILD_DIR:-$root/build}/win64"
dist="${NIMBEX_DIST_DIR:-$root/dist}/win64"
bench="$build/bench/ui_stall_bench.exe"
for f in "$dist/nxdiag.exe" "$bench" "$build/tests/world/doubles/netsh.exe" "$dist/skin/skin.zip"; do
    [ -f "$f" ] || { echo "bench: no $f; run ./nimbex build" >&2; exit 1; }
done
source "$root/scripts/xvfb.sh"
[ -n "${DISPLAY:-}" ] || { start_xvfb || exit 1; trap stop_xvfb EXIT; }
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
bash "$root/tests/world/net_world.sh" --run "$build/tests/world/doubles" "$dist/nxdiag.exe" -- \
    bash -c 'cp "$1" "$NXW_RUN_DIR/" && cp -r "$2" "$NXW_RUN_DIR/" &&
             /usr/lib/wine/wine64 "$NXW_RUN_DIR/ui_stall_bench.exe" healthy.kvdns.net "$3"' \
    ui_stall_bench "$bench" "$dist/skin" "$rounds"
status=$?
echo "load average (1/5/15 min): $load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after, on $(nproc) CPUs"
exit $status
