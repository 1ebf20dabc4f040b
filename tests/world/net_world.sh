#!/usr/bin/env bash
# The network test world, started and torn down around one test program:
#   net_world.sh TEST_EXE DOUBLES_DIR NXDIAG_EXE
# or around any command (for a demo or a hand check of the program):
#   net_world.sh --run DOUBLES_DIR NXDIAG_EXE -- COMMAND [ARGS]
# Builds a network namespace (loopback, a veth adapter whose peer namespace
# holds the default gateway, a second veth as the "virtual adapter"), DNS
# servers on its loopback (dnsmasq with the records below, a silent server, a
# SERVFAIL server, a server answering with a CNAME loop), its own resolv.conf and hosts, and a fresh Wine prefix
# inside it (a wineserver serves one namespace). The program, nxdiag.exe and
# the recording doubles of netsh.exe and ipconfig.exe run from one folder.
# The provider's world rides on it: the machine's servers and the provider's
# DNS service answer the names of provider_records.txt, the probe sites and
# customer servers answer pings beyond the gateway, where the account service
# simulator serves the DDNS servers' names on port 5353.
# With a test program it runs the program once per phase with a test filter:
#   MainWorld*          the active adapter by the gateway, lookups, changes,
#                       ping, the healthy provider world
#   DeadSitesWorld*     the four probe sites answer no ping
#   ProviderDownWorld*  the provider's DNS servers are gone (candidates only)
#   NoProviderWorld*    nothing resolves the provider's DNS service name
#   CrowdedWorld*       a second adapter in the gateway's subnet, a second
#                       address in the virtual adapter's subnet
#   DhcpPublicWorld*    DNS from DHCP (no static value in the test's registry,
#   DhcpProviderWorld*  the servers in use in resolv.conf): 114.114.114.114,
#   DhcpWorld*          the provider's PDNS1, or the machine's LOCAL1 first
#   SystemDnsWorld*     the system's only DNS server is LOCAL1 on ::1: the
#                       adapter's IPv4 server list is blank
#   DualStackWorld*     LOCAL1 on ::1 in front of LOCAL2, as a router gives it
#   NoRouteWorld*       the default route removed
# With --run, COMMAND runs inside the namespace in the main phase, with the
# NXW_* variables, WINEPREFIX and NXW_RUN_DIR (the folder of nxdiag.exe and
# the doubles, a Unix path) exported; the world goes when it ends.
# Traffic stays inside the two namespaces. Needs root and `ip netns`; when the
# world cannot be built the run fails.
set -u
if [ "${1:-}" = "--run" ]; then
    [ $# -ge 5 ] && [ "$4" = "--" ] ||
        { echo "usage: net_world.sh --run DOUBLES_DIR NXDIAG_EXE -- COMMAND [ARGS]" >&2; exit 2; }
    test_exe= doubles=$2 nxdiag=$3
    shift 4
else
    [ $# -eq 3 ] || { echo "usage: net_world.sh TEST_EXE DOUBLES_DIR NXDIAG_EXE" >&2; exit 2; }
    test_exe=$1 doubles=$2 nxdiag=$3
fi
source "$(dirname "$0")/world_lib.sh"
world_begin net_world "nxw$$"
peer=nxw$$p

# Addresses the test program reads from its environment.
export NXW_GATEWAY=10.61.0.1 NXW_ADAPTER=10.61.0.10 NXW_SECOND_ADAPTER=10.61.0.20
export NXW_DEAD=10.61.0.99 NXW_TAP_DESC=${ns}t NXW_TAP=10.62.0.2 NXW_TAP_NEIGHBOUR=10.62.0.7
export NXW_LOCAL1=127.0.0.53 NXW_LOCAL2=127.0.0.54 NXW_SILENT=127.0.0.55
export NXW_PROVIDER1=127.0.0.56 NXW_PROVIDER2=127.0.0.57 NXW_SERVFAIL=127.0.0.58
export NXW_CLOSED=127.0.0.59 NXW_CNAMELOOP=127.0.0.62
# The provider's world (provider_records.txt): its DNS service, the probe
# sites (10.71.0.0/24, removable), the web host and customer servers (10.70/16),
# the DDNS servers with the account service.
export NXW_PDNS1=127.0.0.60 NXW_PDNS2=127.0.0.61
export NXW_SITE1=10.71.0.1 NXW_SITE2=10.71.0.2 NXW_SITE3=10.71.0.3 NXW_SITE4=10.71.0.4
export NXW_WEB=10.70.2.1 NXW_HEALTHY=10.70.1.1 NXW_STALE_OLD=10.70.1.2 NXW_STALE_NEW=10.70.1.3
export NXW_PINNED=10.70.1.4 NXW_PINNED_HOSTS=10.70.1.5 NXW_ROTATE1=10.70.1.21 NXW_ROTATE2=10.70.1.22
# The provider's DDNS servers: the account service simulator on port 5353.
export NXW_DDNS=10.70.3.1
records=$world_dir/provider_records.txt

records_for() {   # WHERE [NAME-TO-LEAVE-OUT]: "address name" lines of the records file
    local where name value address
    while read -r where name value; do
        [ "$where" = "$1" ] && [ "$name" != "${2:-}" ] || continue
        address=$value
        [[ $value =~ ^[A-Z][A-Z0-9_]*$ ]] && address=NXW_$value && address=${!address}
        printf '%s %s\n' "$address" "$name"
    done < <(grep -v '^#' "$records")
}

build_topology() {
    add_namespace "$ns"
    add_namespace "$peer"
    ip link add "${ns}a" netns "$ns" type veth peer name "${ns}b" netns "$peer" || fail "no veth"
    ip link add "${ns}t" netns "$ns" type veth peer name "${ns}u" netns "$peer" || fail "no veth"
    ip -n "$ns" addr add "$NXW_ADAPTER/24" dev "${ns}a"
    ip -n "$ns" addr add "$NXW_TAP/24" dev "${ns}t"
    ip -n "$peer" addr add "$NXW_GATEWAY/24" dev "${ns}b"
    local link
    for link in "${ns}a" "${ns}t"; do ip -n "$ns" link set "$link" up; done
    for link in "${ns}b" "${ns}u"; do ip -n "$peer" link set "$link" up; done
    ip -n "$ns" route add default via "$NXW_GATEWAY" || fail "no default route"
    # Beyond the gateway: customer servers and the web host, the probe sites.
    ip -n "$peer" addr add 10.70.0.1/16 dev lo
    ip -n "$peer" addr add "$NXW_SITE1/24" dev lo
    set_resolv_conf "$NXW_LOCAL1" "$NXW_LOCAL2"
    records_for hosts | set_hosts
}

nxtest_dnsmasq() {   # ADDRESS [dnsmasq options]: records for the zone nxtest
    start_dnsmasq "$1" --local=/nxtest/ --bogus-priv "${@:2}"
}

start_dns_servers() {
    # The machine's first server: several addresses, a duplicate, a CNAME chain.
    records_for local > "$work/provider-local.hosts"
    printf '10.9.0.1 multi.nxtest\n10.9.0.2 multi.nxtest\n10.9.1.53 both.nxtest\n' > "$work/local1.hosts"
    printf '10.9.3.1 dual.nxtest\nfd00:9::31 dual.nxtest\nfd00:9::32 dual.nxtest\n' >> "$work/local1.hosts"
    records_for local1 >> "$work/local1.hosts"
    # The machine's servers give their answers a TTL (a stale one has time left).
    # It also listens on ::1, the system's only server in the SystemDns phase.
    nxtest_dnsmasq "$NXW_LOCAL1" --listen-address=::1 --local-ttl=300 --addn-hosts="$work/local1.hosts" \
        --addn-hosts="$work/provider-local.hosts" \
        --dns-rr=dup.nxtest,1,0A090005 --dns-rr=dup.nxtest,1,0A090005 \
        --dns-rr=dup.nxtest,1,0A090006 \
        --cname=alias.nxtest,mid.nxtest --cname=mid.nxtest,multi.nxtest \
        --dns-rr=zone.nxtest,2,036E7331047A6F6E65066E787465737400
    local1_pid=$dnsmasq_pid
    # The machine's second server: the names the first one lacks.
    printf '10.9.2.1 second-only.nxtest\n10.9.2.2 second-only.nxtest\n10.9.1.54 both.nxtest\n' \
        > "$work/local2.hosts"
    records_for local2 >> "$work/local2.hosts"
    nxtest_dnsmasq "$NXW_LOCAL2" --local-ttl=300 --addn-hosts="$work/local2.hosts" --addn-hosts="$work/provider-local.hosts"
    local2_pid=$dnsmasq_pid
    # The provider's name servers (the first with nxtest names of its own) and
    # its DNS service: customer domains and public names, not the provider's
    # own host names.
    printf '10.9.3.1 provider-only.nxtest\n10.9.3.99 second-only.nxtest\n' > "$work/provider1.hosts"
    records_for provider > "$work/provider-service.hosts"
    # What only the first (PROVIDER1, PDNS1) or the second (PROVIDER2, PDNS2)
    # of each pair of the provider's servers gives.
    records_for provider1 > "$work/provider-first.hosts"
    records_for provider2 > "$work/provider-second.hosts"
    nxtest_dnsmasq "$NXW_PROVIDER1" --addn-hosts="$work/provider1.hosts" \
        --addn-hosts="$work/provider-service.hosts" --addn-hosts="$work/provider-first.hosts"
    provider_pids=($dnsmasq_pid)
    nxtest_dnsmasq "$NXW_PROVIDER2" --addn-hosts="$work/provider-service.hosts" \
        --addn-hosts="$work/provider-second.hosts"
    provider_pids+=($dnsmasq_pid)
    nxtest_dnsmasq "$NXW_PDNS1" --addn-hosts="$work/provider-service.hosts" \
        --addn-hosts="$work/provider-first.hosts"
    pdns_pids=($dnsmasq_pid)
    nxtest_dnsmasq "$NXW_PDNS2" --addn-hosts="$work/provider-service.hosts" \
        --addn-hosts="$work/provider-second.hosts"
    pdns_pids+=($dnsmasq_pid)
    start_stub "$NXW_SILENT" silent
    start_stub "$NXW_SERVFAIL" servfail
    start_stub "$NXW_CNAMELOOP" cnameloop
    local address
    for address in "$NXW_LOCAL1" "$NXW_LOCAL2" "$NXW_PROVIDER1" "$NXW_PROVIDER2" "$NXW_SERVFAIL" \
                   "$NXW_CNAMELOOP" "$NXW_PDNS1" "$NXW_PDNS2"; do
        wait_for_answer "$address" ready.nxtest
    done
}

prepare_run_folder() {
    mkdir -p "$run"
    cp ${test_exe:+"$test_exe"} "$nxdiag" "$doubles/netsh.exe" "$doubles/ipconfig.exe" "$run/" || fail "missing files"
    world_prefix
    # Wine's resolver reads the namespace's hosts file; the program reads the
    # prefix's as Windows does: a pin lives in both.
    { echo; records_for hosts; } >> "$WINEPREFIX/drive_c/windows/system32/drivers/etc/hosts" ||
        fail "no Windows hosts file"
}

# Takes the provider's DNS servers away; the candidates still resolve.
stop_provider_service() {
    local pid
    for pid in "${pdns_pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
}

# No server knows the provider's DNS service name any more.
forget_provider_service() {
    records_for local localdns.korvel.com > "$work/provider-local.hosts"
    records_for provider localdns.korvel.com > "$work/provider-service.hosts"
    kill -HUP "$local1_pid" "$local2_pid" "${provider_pids[@]}"
    local _ address known
    for _ in $(seq 50); do
        known=
        for address in "$NXW_LOCAL1" "$NXW_LOCAL2" "$NXW_PROVIDER1" "$NXW_PROVIDER2"; do
            in_ns dig +short +time=1 +tries=1 "@$address" localdns.korvel.com 2>/dev/null | grep -q . &&
                known=1
        done
        [ -z "$known" ] && return 0
        sleep 0.1
    done
    fail "a server still knows the provider's DNS service"
}

build_topology
start_dns_servers
# Beyond the gateway, where the DDNS servers' names lead.
world_account_sim ip netns exec "$peer" -- "$NXW_DDNS"
prepare_run_folder

[ -n "$test_exe" ] || world_run NXW_RUN_DIR "$@"

# Each test runs in a process of its own (world_lib.sh); a program may have no
# tests of an optional phase.
run_tests 'MainWorld*:*/MainWorld*'

# The servers DHCP handed out, as the system resolver sees them.
set_resolv_conf 114.114.114.114 "$NXW_LOCAL1"
run_tests 'DhcpPublicWorld*' optional
set_resolv_conf "$NXW_PDNS1" "$NXW_LOCAL1"
run_tests 'DhcpProviderWorld*' optional
set_resolv_conf "$NXW_LOCAL1" "$NXW_LOCAL2"
run_tests 'DhcpWorld*' optional
set_resolv_conf ::1
run_tests 'SystemDnsWorld*' optional
# An IPv6 server in front of the IPv4 one, as a router advertises it.
set_resolv_conf ::1 "$NXW_LOCAL2"
run_tests 'DualStackWorld*' optional
set_resolv_conf "$NXW_LOCAL1" "$NXW_LOCAL2"

ip -n "$peer" addr del "$NXW_SITE1/24" dev lo || fail "cannot remove the probe sites"
run_tests 'DeadSitesWorld*' optional
ip -n "$peer" addr add "$NXW_SITE1/24" dev lo

stop_provider_service
run_tests 'ProviderDownWorld*' optional
forget_provider_service
run_tests 'NoProviderWorld*' optional

ip link add "${ns}c" netns "$ns" type veth peer name "${ns}d" netns "$peer" || fail "no veth"
ip -n "$ns" addr add "$NXW_SECOND_ADAPTER/24" dev "${ns}c"
ip -n "$ns" addr add "$NXW_TAP_NEIGHBOUR/24" dev "${ns}c"
ip -n "$ns" link set "${ns}c" up
ip -n "$peer" link set "${ns}d" up
run_tests 'CrowdedWorld*' optional

ip -n "$ns" route del default || fail "cannot remove the default route"
run_tests 'NoRouteWorld*' optional

exit $status
