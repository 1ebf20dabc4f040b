#!/usr/bin/env bash
# Wall time of the check-all worker against the sum of its prescribed pauses,
# side by side in one process, in the provider's world (net_world.sh): a
# healthy customer domain, the probe sites and the provider's DNS service on
# peers inside the world. Goal: a ratio of at most 1.05. Not part of
# ./nimbex test.
#   bench/check/run.sh [ROUNDS]     (needs root, ./nimbex build first)
set -u
rounds=${1:-5}
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${NIMBEX_BUILD_DIR:-$root/build}/win64"
nxdiag="${NIMBEX_DIST_DIR:-$root/dist}/win64/nxdiag.exe"
check_bench="$build/bench/check_bench.exe"
for f in "$nxdiag" "$check_bench" "$build/tests/world/doubles/netsh.exe"; do
    [ -f "$f" ] || { echo "bench: no $f; run ./nimbex build" >&2; exit 1; }
done
exec bash "$root/tests/world/net_world.sh" --run "$build/tests/world/doubles" "$nxdiag" -- \
    bash -c 'cp "$1" "$NXW_RUN_DIR/" && /usr/lib/wine/wine64 "$NXW_RUN_DIR/check_bench.exe" healthy.kvdns.net "$2"' \
    check_bench "$check_bench" "$rounds"
