#!/usr/bin/env bash
# The network test world, started and torn down around one test program:
#   net_world.sh TEST_EXE DOUBLES_DIR NXDIAG_EXE
# Builds a network namespace (loopback, a veth adapter whose peer namespace
# holds the default gateway, a second veth as the "virtual adapter"), DNS
# servers on its loopback (dnsmasq with the records below, a silent server, a
# SERVFAIL server), its own resolv.conf and hosts, and a fresh Wine prefix
# inside it (a wineserver serves one namespace). The program, nxdiag.exe and
# the recording doubles of netsh.exe and ipconfig.exe run from one folder.
# Then it runs the program once per topology with a test filter:
#   MainWorld*     the active adapter by the gateway, lookups, changes, ping
#   CrowdedWorld*  a second adapter in the gateway's subnet, a second address
#                  in the virtual adapter's subnet
#   NoRouteWorld*  the default route removed
# Traffic stays inside the two namespaces. Needs root and `ip netns`; when the
# world cannot be built the run fails.
set -u
[ $# -eq 3 ] || { echo "usage: net_world.sh TEST_EXE DOUBLES_DIR NXDIAG_EXE" >&2; exit 2; }
test_exe=$1 doubles=$2 nxdiag=$3
here="$(cd "$(dirname "$0")" && pwd)"
ns=nxw$$ peer=nxw$$p
work=$(mktemp -d /tmp/nx-net-world.XXXXXX)
run=$work/run
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=zh_CN.UTF-8
pids=()

teardown() {
    ip netns exec "$ns" /usr/lib/wine/wineserver -k 2>/dev/null
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
    ip netns del "$ns" 2>/dev/null
    ip netns del "$peer" 2>/dev/null
    rm -rf "/etc/netns/$ns" "$work"
}
trap teardown EXIT
fail() { echo "net_world: $*" >&2; exit 1; }
in_ns() { ip netns exec "$ns" "$@"; }

# Addresses the test program reads from its environment.
export NXW_GATEWAY=10.61.0.1 NXW_ADAPTER=10.61.0.10 NXW_SECOND_ADAPTER=10.61.0.20
export NXW_DEAD=10.61.0.99 NXW_TAP_DESC=${ns}t NXW_TAP=10.62.0.2 NXW_TAP_NEIGHBOUR=10.62.0.7
export NXW_LOCAL1=127.0.0.53 NXW_LOCAL2=127.0.0.54 NXW_SILENT=127.0.0.55
export NXW_PROVIDER1=127.0.0.56 NXW_PROVIDER2=127.0.0.57 NXW_SERVFAIL=127.0.0.58
export NXW_CLOSED=127.0.0.59

build_topology() {
    ip netns add "$ns" && ip netns add "$peer" || fail "cannot create network namespaces"
    ip -n "$ns" link set lo up
    ip link add "${ns}a" netns "$ns" type veth peer name "${ns}b" netns "$peer" || fail "no veth"
    ip link add "${ns}t" netns "$ns" type veth peer name "${ns}u" netns "$peer" || fail "no veth"
    ip -n "$ns" addr add "$NXW_ADAPTER/24" dev "${ns}a"
    ip -n "$ns" addr add "$NXW_TAP/24" dev "${ns}t"
    ip -n "$peer" addr add "$NXW_GATEWAY/24" dev "${ns}b"
    local link
    for link in "${ns}a" "${ns}t"; do ip -n "$ns" link set "$link" up; done
    for link in "${ns}b" "${ns}u"; do ip -n "$peer" link set "$link" up; done
    ip -n "$ns" route add default via "$NXW_GATEWAY" || fail "no default route"
    mkdir -p "/etc/netns/$ns"
    printf 'nameserver %s\nnameserver %s\n' "$NXW_LOCAL1" "$NXW_LOCAL2" > "/etc/netns/$ns/resolv.conf"
    printf '127.0.0.1 localhost\n%s ns1.korvel.com\n%s ns1.korvel.cn\n' \
        "$NXW_PROVIDER1" "$NXW_PROVIDER2" > "/etc/netns/$ns/hosts"
}

start_dnsmasq() {   # ADDRESS [dnsmasq options]: records for the zone nxtest
    local address=$1; shift
    # Started straight from ip (no function subshell), so $! is the server.
    ip netns exec "$ns" dnsmasq --keep-in-foreground --conf-file=/dev/null --no-resolv --no-hosts \
        --bind-interfaces --listen-address="$address" --port=53 --local=/nxtest/ \
        --bogus-priv --pid-file= --user=root "$@" &
    pids+=($!)
}

start_stub() {   # ADDRESS silent|servfail
    ip netns exec "$ns" python3 "$here/dns_stub.py" "$1" "$2" > "$work/stub-$2.log" 2>&1 &
    pids+=($!)
}

wait_for_dns() {   # ADDRESS: until the server answers at all
    local _
    for _ in $(seq 50); do
        in_ns dig +time=1 +tries=1 "@$1" ready.nxtest 2>/dev/null | grep -q 'status:' && return 0
        sleep 0.1
    done
    fail "DNS server $1 did not start"
}

start_dns_servers() {
    # The machine's first server: several addresses, a duplicate, a CNAME chain.
    printf '10.9.0.1 multi.nxtest\n10.9.0.2 multi.nxtest\n10.9.1.53 both.nxtest\n' > "$work/local1.hosts"
    start_dnsmasq "$NXW_LOCAL1" --addn-hosts="$work/local1.hosts" \
        --dns-rr=dup.nxtest,1,0A090005 --dns-rr=dup.nxtest,1,0A090005 \
        --dns-rr=dup.nxtest,1,0A090006 \
        --cname=alias.nxtest,mid.nxtest --cname=mid.nxtest,multi.nxtest \
        --dns-rr=zone.nxtest,2,036E7331047A6F6E65066E787465737400
    # The machine's second server: the names the first one lacks.
    printf '10.9.2.1 second-only.nxtest\n10.9.2.2 second-only.nxtest\n10.9.1.54 both.nxtest\n' \
        > "$work/local2.hosts"
    start_dnsmasq "$NXW_LOCAL2" --addn-hosts="$work/local2.hosts"
    # The provider's first name server.
    printf '10.9.3.1 provider-only.nxtest\n10.9.3.99 second-only.nxtest\n' > "$work/provider1.hosts"
    start_dnsmasq "$NXW_PROVIDER1" --addn-hosts="$work/provider1.hosts"
    start_dnsmasq "$NXW_PROVIDER2"
    start_stub "$NXW_SILENT" silent
    start_stub "$NXW_SERVFAIL" servfail
    local address
    for address in "$NXW_LOCAL1" "$NXW_LOCAL2" "$NXW_PROVIDER1" "$NXW_PROVIDER2" "$NXW_SERVFAIL"; do
        wait_for_dns "$address"
    done
    for _ in $(seq 50); do grep -q ready "$work/stub-silent.log" && break; sleep 0.1; done
}

prepare_run_folder() {
    mkdir -p "$run"
    cp "$test_exe" "$nxdiag" "$doubles/netsh.exe" "$doubles/ipconfig.exe" "$run/" || fail "missing files"
    in_ns /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
    [ -d "$WINEPREFIX/drive_c/windows/system32" ] || fail "no Wine prefix"
}

status=0
# Each test runs in a process of its own: after a query to an explicit server,
# Wine's resolver keeps that server as the process's configuration (the
# machine's server list and the system resolver then answer from it).
run_topology() {   # FILTER
    local program suite line tests=()
    program="$run/$(basename "$test_exe")"
    while IFS= read -r line; do
        line=${line%$'\r'}
        line=${line%%  #*}   # parameterised tests: drop the parameter comment
        case "$line" in
            "  "*) tests+=("$suite${line#  }") ;;
            *.) suite=$line ;;
        esac
    done < <(in_ns /usr/lib/wine/wine64 "$program" --gtest_list_tests --gtest_filter="$1")
    [ ${#tests[@]} -gt 0 ] || fail "no tests match $1"
    echo "net_world: ${#tests[@]} tests of $1"
    local test
    for test in "${tests[@]}"; do
        in_ns /usr/lib/wine/wine64 "$program" --gtest_filter="$test" > "$work/test.log" 2>&1
        if [ $? -eq 0 ] && grep -q '\[  PASSED  \] 1 test' "$work/test.log"; then
            echo "  passed $test"
        else
            status=1
            cat "$work/test.log"
        fi
    done
}

build_topology
start_dns_servers
prepare_run_folder

run_topology 'MainWorld*:*/MainWorld*'

ip link add "${ns}c" netns "$ns" type veth peer name "${ns}d" netns "$peer" || fail "no veth"
ip -n "$ns" addr add "$NXW_SECOND_ADAPTER/24" dev "${ns}c"
ip -n "$ns" addr add "$NXW_TAP_NEIGHBOUR/24" dev "${ns}c"
ip -n "$ns" link set "${ns}c" up
ip -n "$peer" link set "${ns}d" up
run_topology 'CrowdedWorld*'

ip -n "$ns" route del default || fail "cannot remove the default route"
run_topology 'NoRouteWorld*'

exit $status
