#!/usr/bin/env bash
# Runs a command while the provider account-service simulator serves on
# loopback port 5353, then stops the simulator and returns the command's code.
#   with_account_sim.sh NAME=MODE... -- COMMAND [ARGS]
# Each NAME gets its own address 127.77.B.n, exported as NX_SIM_<NAME>; the
# simulator's request log is exported as NX_SIM_LOG (a Unix path). B is the
# first block whose addresses are free, so several runs can share a machine.
set -u
source "$(dirname "$0")/world_lib.sh"
listeners=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do listeners+=("$1"); shift; done
[ $# -gt 1 ] || { echo "usage: with_account_sim.sh NAME=MODE... -- COMMAND [ARGS]" >&2; exit 2; }
shift

work=$(mktemp -d /tmp/nx-account-sim.XXXXXX)
sim_pid=
stop_sim() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    rm -rf "$work"
}
trap stop_sim EXIT

start_sim() {   # $1: block number; 0 when the simulator listens
    local block=$1 n=0 spec args=()
    for spec in "${listeners[@]}"; do
        n=$((n + 1))
        args+=("127.77.$block.$n=${spec#*=}")
        export "NX_SIM_${spec%%=*}=127.77.$block.$n"
    done
    rm -f "$work/requests.log"
    start_account_sim -- "${args[@]}" --request-log "$work/requests.log" --hold-seconds 30 && return 0
    kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; sim_pid=
    return 1
}

started=
for block in $(shuf -i 1-250 -n 20); do
    if start_sim "$block"; then started=1; break; fi
done
[ -n "$started" ] || { echo "with_account_sim: the simulator did not start:" >&2; cat "$work/sim.err" >&2; exit 1; }
export NX_SIM_LOG="$work/requests.log"
"$@"
rc=$?
exit $rc
