#!/usr/bin/env bash
# DNS and ping speed of nxdiag against the system's tools, in one run and on
# the same loopback peers (a dnsmasq inside a network namespace of its own):
#   nxdiag query 127.0.0.53 NAME    against  dig @127.0.0.53 NAME
#   nxdiag ping 127.0.0.1 1         against  ping -c 1 127.0.0.1
# Whole commands: each run is one process, wall time, Wine's process start
# (nxdiag version) measured apart. Per operation: dns_bench times
# QueryDnsRecord and CIcmpEcho::Ping in process (medians); dig and ping are
# timed per operation as the difference between one process doing OPS
# operations (dig -f, ping -f -c) and one doing a single one, over OPS-1.
# Not part of ./nimbex test.
#   bench/dns/run.sh [ROUNDS]     (needs root, ./nimbex build first)
set -u
rounds=${1:-20}
root="$(cd "$(dirname "$0")/../.." && pwd)"
nxdiag="${NIMBEX_DIST_DIR:-$root/dist}/win64/nxdiag.exe"
dns_bench="${NIMBEX_BUILD_DIR:-$root/build}/win64/bench/dns_bench.exe"
for f in "$nxdiag" "$dns_bench"; do
    [ -f "$f" ] || { echo "bench: no $f; run ./nimbex build" >&2; exit 1; }
done
ns=nxbench$$
work=$(mktemp -d /tmp/nx-dns-bench.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=zh_CN.UTF-8
dns_pid=

teardown() {
    ip netns exec "$ns" /usr/lib/wine/wineserver -k 2>/dev/null
    [ -n "$dns_pid" ] && kill "$dns_pid" 2>/dev/null && wait "$dns_pid" 2>/dev/null
    ip netns del "$ns" 2>/dev/null
    rm -rf "/etc/netns/$ns" "$work"
}
trap teardown EXIT

ip netns add "$ns" || { echo "bench: cannot create a network namespace" >&2; exit 1; }
ip -n "$ns" link set lo up
mkdir -p "/etc/netns/$ns"
echo "nameserver 127.0.0.53" > "/etc/netns/$ns/resolv.conf"
printf '127.0.0.1 localhost\n' > "/etc/netns/$ns/hosts"
ip netns exec "$ns" dnsmasq --keep-in-foreground --conf-file=/dev/null --no-resolv --no-hosts \
    --bind-interfaces --listen-address=127.0.0.53 --port=53 --local=/nxtest/ --pid-file= \
    --user=root --address=/bench.nxtest/10.9.9.9 &
dns_pid=$!
ip netns exec "$ns" /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
ip netns exec "$ns" /usr/lib/wine/wineserver -p   # one wineserver for the whole run
ip netns exec "$ns" /usr/lib/wine/wine64 "$nxdiag" version >/dev/null

# The five commands take turns in every round, so drift hits them alike.
commands=(
    "/usr/lib/wine/wine64 $nxdiag version"
    "/usr/lib/wine/wine64 $nxdiag query 127.0.0.53 bench.nxtest"
    "dig +time=2 +tries=1 @127.0.0.53 bench.nxtest"
    "/usr/lib/wine/wine64 $nxdiag ping 127.0.0.1 1"
    "ping -c 1 127.0.0.1"
)
totals=(0 0 0 0 0)
for _ in $(seq "$rounds"); do
    for i in "${!commands[@]}"; do
        start=$(date +%s%N)
        ip netns exec "$ns" ${commands[$i]} >/dev/null 2>&1
        end=$(date +%s%N)
        totals[$i]=$((totals[i] + end - start))
    done
done
mean_ms() { awk -v ns="${totals[$1]}" -v n="$rounds" 'BEGIN { printf "%.3f", ns / 1000000 / n }'; }
wine_start=$(mean_ms 0) nx_query=$(mean_ms 1) dig_query=$(mean_ms 2) nx_ping=$(mean_ms 3) sys_ping=$(mean_ms 4)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "whole commands, $rounds rounds (mean wall time per process, ms):"
echo "wine process start (nxdiag version): $wine_start"
printf 'query: nxdiag %s  dig %s  ratio %s\n' "$nx_query" "$dig_query" "$(ratio "$nx_query" "$dig_query")"
printf 'ping:  nxdiag %s  ping %s  ratio %s\n' "$nx_ping" "$sys_ping" "$(ratio "$nx_ping" "$sys_ping")"

# Per operation.
ops=2000
seq "$ops" | sed 's/.*/@127.0.0.53 bench.nxtest/' > "$work/queries"
echo "@127.0.0.53 bench.nxtest" > "$work/query"
median_ms() {   # command...: median wall time of $rounds runs inside the namespace, ms
    local i start end
    for i in $(seq "$rounds"); do
        start=$(date +%s%N)
        ip netns exec "$ns" "$@" >/dev/null 2>&1
        end=$(date +%s%N)
        echo $((end - start))
    done | sort -n | awk '{ v[NR] = $1 } END { printf "%.3f", v[int((NR + 1) / 2)] / 1000000 }'
}
per_op() { awk -v many="$1" -v one="$2" -v n="$ops" 'BEGIN { printf "%.4f", (many - one) / (n - 1) }'; }
dig_op=$(per_op "$(median_ms dig +time=2 +tries=1 -f "$work/queries")" \
                "$(median_ms dig +time=2 +tries=1 -f "$work/query")")
ping_op=$(per_op "$(median_ms ping -q -f -c "$ops" 127.0.0.1)" "$(median_ms ping -q -f -c 1 127.0.0.1)")
in_process=$(ip netns exec "$ns" /usr/lib/wine/wine64 "$dns_bench" 127.0.0.53 bench.nxtest 127.0.0.1 "$ops") ||
    { echo "bench: dns_bench failed" >&2; exit 1; }
nx_query_op=$(awk '/^query_ms/ { print $2 }' <<<"$in_process")
nx_ping_op=$(awk '/^ping_ms/ { print $2 }' <<<"$in_process")
nx_resolve_op=$(awk '/^ping_resolve_ms/ { print $2 }' <<<"$in_process")
echo "per operation (ms; Nimbex in process, median of $ops; dig and ping by difference over $ops):"
printf 'query: QueryDnsRecord %s  dig %s  ratio %s\n' "$nx_query_op" "$dig_op" "$(ratio "$nx_query_op" "$dig_op")"
printf 'ping:  CIcmpEcho::Ping %s  ping -f %s  ratio %s\n' "$nx_ping_op" "$ping_op" "$(ratio "$nx_ping_op" "$ping_op")"
echo "       of which the ping's own lookup of the target (gethostbyaddr under Wine): $nx_resolve_op"
