#!/usr/bin/env bash
# The login test world, started and torn down around one test program:
#   login_world.sh TEST_EXE DIST_DIR
# or around any command (a demo, a hand check of the window):
#   login_world.sh --run DIST_DIR -- COMMAND [ARGS]
# A network namespace with only its loopback and two DNS servers split as in a
# customer's network: the machine's DNS server (127.0.0.53, resolv.conf, the
# router's or the ISP's) knows the provider's host names only (the DDNS
# servers, its DNS service, its name servers); the provider's DNS service,
# which is also its name servers (127.0.0.60), knows the customer domains and
# the probe name but none of the provider's host names. The account-service
# simulator answers for the provider's DDNS servers (127.0.0.80, port 5353).
# The program runs with the
# stand-ins of DIST_DIR (tunnel library, adapter programs) and nxdiag.exe
# beside it, in a fresh Wine prefix inside the namespace, one process per
# test. With --run,
# the whole of DIST_DIR is copied there instead and COMMAND runs inside the
# namespace with the NXL_* variables, WINEPREFIX and NXL_RUN_DIR (that folder,
# a Unix path) exported. Traffic stays inside the namespace. Needs root and
# `ip netns`.
# Tests run in phases by name: LoginWorld* in the world above;
# SilentServersWorld* where 114.114.114.114 and the provider's servers never
# answer and the DNS service's name is unknown; SilentMachineDnsWorld* where
# the machine's DNS server never answers either; SilentStartWorld* the same
# with the resolver's own (long) time-outs, as a start before the network is up.
set -u
if [ "${1:-}" = "--run" ]; then
    [ $# -ge 4 ] && [ "$3" = "--" ] || { echo "usage: login_world.sh --run DIST_DIR -- COMMAND [ARGS]" >&2; exit 2; }
    test_exe= dist=$2
    shift 3
else
    [ $# -eq 2 ] || { echo "usage: login_world.sh TEST_EXE DIST_DIR" >&2; exit 2; }
    test_exe=$1 dist=$2
fi
source "$(dirname "$0")/world_lib.sh"
world_begin login_world "nxl$$"

# What the test program reads from its environment (NIMBEX_DIST: the files a
# test installs to start Nimbex itself).
export NIMBEX_DIST=$dist
export NXL_DNS=127.0.0.53 NXL_PROVIDER_DNS=127.0.0.60 NXL_ACCOUNT=127.0.0.80
# Every unregistered name under a suffix gets the suffix's wildcard address;
# net and org differ, so the probe's suffix shows in the result.
export NXL_NET_WILDCARD=10.7.0.251 NXL_ORG_WILDCARD=10.7.0.250

add_namespace "$ns"
set_resolv_conf "$NXL_DNS"
set_hosts < /dev/null

# The machine's DNS server: the provider's host names, nothing of its customers.
cat > "$work/machine.hosts" <<HOSTS
$NXL_ACCOUNT ddns.korvel.com ddns.korvel.cn vipddns.korvel.com vipddns.korvel.cn
$NXL_PROVIDER_DNS localdns.korvel.com ns1.korvel.com ns1.korvel.cn
HOSTS
# The provider's DNS service: the customer domains and the suffix wildcards.
cat > "$work/provider.hosts" <<HOSTS
10.7.1.1 free.kvdns.net
10.7.1.2 vip.kvdns.net
10.7.1.3 nat.kvdns.net
10.7.1.4 stranger.kvdns.net
127.0.0.1 loop.kvdns.net
HOSTS
start_dnsmasq "$NXL_DNS" --addn-hosts="$work/machine.hosts"
machine_dns_pid=$dnsmasq_pid
start_dnsmasq "$NXL_PROVIDER_DNS" --addn-hosts="$work/provider.hosts" \
    --address=/kvdns.net/"$NXL_NET_WILDCARD" --address=/kvdns.org/"$NXL_ORG_WILDCARD" \
    --address=/kvdns.com/"$NXL_ORG_WILDCARD" --address=/kvdns.cc/"$NXL_ORG_WILDCARD"
provider_dns_pid=$dnsmasq_pid
# While the gate file exists the account service is not up (a start at log-on).
export NXL_SERVICE_GATE=$work/service-down
world_account_sim ip netns exec "$ns" -- "$NXL_ACCOUNT=account" --hold-seconds 5 --closed-while "$NXL_SERVICE_GATE"
wait_for_answer "$NXL_PROVIDER_DNS" free.kvdns.net 10.7.1.1
wait_for_answer "$NXL_DNS" localdns.korvel.com "$NXL_PROVIDER_DNS"

mkdir -p "$run"
if [ -z "$test_exe" ]; then
    cp -r "$dist/." "$run/" || fail "missing files"
else
    cp "$test_exe" "$dist/nxdiag.exe" "$dist/DLL_STUN.dll" "$dist/InstallTAP.exe" "$dist/NICConfiguration.exe" \
        "$run/" || fail "missing files"
fi
world_prefix
[ -n "$test_exe" ] || world_run NXL_RUN_DIR "$@"

# A server that takes queries and never answers, on a loopback address.
silent_server() {   # ADDRESS
    ip -n "$ns" addr add "$1/32" dev lo 2>/dev/null
    start_stub "$1" silent
}
# Short resolver time-outs for the silent worlds: each unanswered query costs
# a second instead of the default ten.
quick_resolver() { printf 'nameserver %s\noptions timeout:1 attempts:1\n' "$1" > "/etc/netns/$ns/resolv.conf"; }

run_tests '-SilentServersWorld*:SilentMachineDnsWorld*:SilentStartWorld*'

# 114.114.114.114 and the provider's name servers do not answer at all, and
# nothing knows the provider's DNS service: only the machine's server is left.
kill "$provider_dns_pid"; wait "$provider_dns_pid" 2>/dev/null
silent_server "$NXL_PROVIDER_DNS"
silent_server 114.114.114.114
grep -v localdns "$work/machine.hosts" > "$work/machine.hosts.new" && mv "$work/machine.hosts.new" "$work/machine.hosts"
printf '%s ns1.korvel.com ns1.korvel.cn\n' "$NXL_PROVIDER_DNS" >> "$work/machine.hosts"
kill -HUP "$machine_dns_pid"
for _ in $(seq 50); do
    in_ns dig +short +time=1 +tries=1 "@$NXL_DNS" localdns.korvel.com 2>/dev/null | grep -q . || break
    sleep 0.1
done
quick_resolver "$NXL_DNS"
run_tests 'SilentServersWorld*'

# The machine's DNS server does not answer either.
kill "$machine_dns_pid"; wait "$machine_dns_pid" 2>/dev/null
silent_server "$NXL_DNS"
run_tests 'SilentMachineDnsWorld*'

# The same silence with the resolver's default time-outs: each lookup waits seconds.
set_resolv_conf "$NXL_DNS"
run_tests 'SilentStartWorld*'
exit $status
