# Sourced by the test worlds (net_world.sh, login_world.sh) and by
# with_account_sim.sh: what every world does around its test program.
#   world_begin NAME NS   the world's name (in its failures), its first
#                         namespace, a work folder $work with the run folder
#                         $run, the Wine environment (a fresh prefix in $work)
#                         and the teardown when the script ends
#   fail TEXT             ends the script with "NAME: TEXT"
#   in_ns COMMAND         runs COMMAND in the world's namespace $ns
#   add_namespace NAME    a namespace with its loopback up, gone at the end
#   set_resolv_conf SERVER...  the namespace's resolv.conf
#   set_hosts             the namespace's hosts: localhost, then stdin
#   start_dnsmasq ADDRESS [OPTIONS]  a DNS server on ADDRESS in $ns
#   start_stub ADDRESS silent|servfail|cnameloop  dns_stub.py on ADDRESS in $ns
#   wait_for_answer ADDRESS NAME [PATTERN]  until the server's answer matches
#   start_account_sim [RUNNER...] -- ARGS  account_sim.py until it is ready
#   world_account_sim RUNNER... -- ARGS    the same for a world (or fail)
#   world_prefix          the Wine prefix, made inside the namespace
#   world_run VARIABLE COMMAND  COMMAND in $ns with VARIABLE=$run, then exit
#   run_tests FILTER [optional]  each matching test in a process of its own
# Every process a world starts goes into pids; the teardown ends the world's
# wineserver, those processes and the namespaces, and removes /etc/netns/$ns
# and $work. Needs root and `ip netns`.
world_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
world_wine=/usr/lib/wine/wine64

world_begin() {   # NAME NAMESPACE
    world_name=$1 ns=$2
    work=$(mktemp -d "/tmp/nx-${world_name//_/-}.XXXXXX")
    run=$work/run
    export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=zh_CN.UTF-8
    pids=() namespaces=()
    status=0
    trap world_teardown EXIT
    trap 'exit 130' INT TERM   # Ctrl+C of a demo still tears the world down
}

world_teardown() {
    # A program that crashed in the world left its report in the run folder,
    # which goes with the world: the test's output keeps it.
    if [ -f "$run/ERRORLOG.TXT" ]; then
        echo "$world_name: a program crashed; its report ERRORLOG.TXT:" >&2
        iconv -f GBK -t UTF-8 "$run/ERRORLOG.TXT" >&2 2>/dev/null || cat "$run/ERRORLOG.TXT" >&2
    fi
    ip netns exec "$ns" /usr/lib/wine/wineserver -k 2>/dev/null
    local pid name
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
    for name in "${namespaces[@]}"; do ip netns del "$name" 2>/dev/null; done
    rm -rf "/etc/netns/$ns" "$work"
}

fail() { echo "$world_name: $*" >&2; exit 1; }
in_ns() { ip netns exec "$ns" "$@"; }

add_namespace() {   # NAME
    ip netns add "$1" || fail "cannot create the network namespace $1"
    namespaces+=("$1")
    ip -n "$1" link set lo up
    [ "$1" = "$ns" ] && mkdir -p "/etc/netns/$ns"
    return 0
}

# What the system resolver of the namespace reads.
set_resolv_conf() { printf 'nameserver %s\n' "$@" > "/etc/netns/$ns/resolv.conf"; }
set_hosts() { { printf '127.0.0.1 localhost\n'; cat; } > "/etc/netns/$ns/hosts"; }

start_dnsmasq() {   # ADDRESS [dnsmasq options]; dnsmasq_pid is the server
    local address=$1; shift
    # Started straight from ip (no function subshell), so $! is the server.
    ip netns exec "$ns" dnsmasq --keep-in-foreground --conf-file=/dev/null --no-resolv --no-hosts \
        --bind-interfaces --listen-address="$address" --port=53 --pid-file= --user=root "$@" &
    pids+=($!)
    dnsmasq_pid=$!   # for a later reload (HUP) or stop
}

# A server that takes queries and never answers (silent), or answers each with
# SERVFAIL or a CNAME loop, on an address of the namespace's loopback.
start_stub() {   # ADDRESS silent|servfail|cnameloop
    ip netns exec "$ns" python3 "$world_dir/dns_stub.py" "$1" "$2" > "$work/stub-$1.log" 2>&1 &
    pids+=($!)
    local _
    for _ in $(seq 50); do grep -q ready "$work/stub-$1.log" && return 0; sleep 0.1; done
    fail "the $2 server $1 did not start"
}

wait_for_answer() {   # ADDRESS NAME [PATTERN]: until an answer (with PATTERN in it) comes
    local _
    for _ in $(seq 50); do
        in_ns dig +time=1 +tries=1 "@$1" "$2" 2>/dev/null | grep -q "${3:-status:}" && return 0
        sleep 0.1
    done
    fail "DNS server $1 did not start"
}

# The account service simulator (account_sim.py ARGS) run by RUNNER (say
# "ip netns exec NS"; none for the machine's own loopback); sim_pid is the
# simulator, its errors go to $work/sim.err. 0 once it is ready, 1 when it
# ended or was not ready within five seconds.
start_account_sim() {   # [RUNNER...] -- ARGS...
    local runner=() _
    while [ "$1" != "--" ]; do runner+=("$1"); shift; done
    shift
    rm -f "$work/sim.ready"
    "${runner[@]}" python3 "$world_dir/account_sim.py" "$@" --ready-file "$work/sim.ready" 2>"$work/sim.err" &
    sim_pid=$!
    for _ in $(seq 100); do
        [ -f "$work/sim.ready" ] && return 0
        kill -0 "$sim_pid" 2>/dev/null || break
        sleep 0.05
    done
    return 1
}

world_account_sim() {   # RUNNER... -- ARGS...
    start_account_sim "$@"
    local started=$?
    pids+=("$sim_pid")
    [ $started -eq 0 ] && return 0
    cat "$work/sim.err" >&2
    fail "the account service simulator did not start"
}

world_prefix() {
    in_ns "$world_wine" wineboot -i >/dev/null 2>&1
    [ -d "$WINEPREFIX/drive_c/windows/system32" ] || fail "no Wine prefix"
}

world_run() {   # VARIABLE COMMAND [ARGS]: the demo and hand-check form of a world
    export "$1=$run"
    shift
    in_ns "$@"
    exit $?
}

# Runs every test of the world's test program ($run/ and the name of
# $test_exe) that matches FILTER in a process of its own inside the
# namespace, so that no test inherits another's process state; "optional"
# lets a program have no test of that filter. Prints "passed NAME" or the
# failed test's output, sets status=1 on a failure and calls fail when a
# required filter matches nothing. WORLD_TESTS_ONLY (globs on the test names,
# blank-separated) keeps only the tests it names, as the shipped build's runs do.
run_tests() {   # FILTER [optional]
    local program line suite tests=() test
    program="$run/$(basename "$test_exe")"
    while IFS= read -r line; do
        line=${line%$'\r'}
        line=${line%%  #*}   # parameterised tests: drop the parameter comment
        case "$line" in
            "  "*) tests+=("$suite${line#  }") ;;
            *.) suite=$line ;;
        esac
    done < <(in_ns "$world_wine" "$program" --gtest_list_tests --gtest_filter="$1")
    if [ ${#tests[@]} -eq 0 ]; then
        [ "${2:-}" = optional ] && return 0
        fail "no tests match $1"
    fi
    if [ -n "${WORLD_TESTS_ONLY:-}" ]; then   # narrowed: a phase may keep none
        local globs glob kept=()
        read -ra globs <<<"$WORLD_TESTS_ONLY"
        for test in "${tests[@]}"; do
            for glob in "${globs[@]}"; do [[ $test == $glob ]] && { kept+=("$test"); break; }; done
        done
        tests=("${kept[@]}")
        [ ${#tests[@]} -eq 0 ] && return 0
    fi
    echo "${#tests[@]} tests of $1"
    for test in "${tests[@]}"; do
        in_ns "$world_wine" "$program" --gtest_filter="$test" > "$work/test.log" 2>&1
        if [ $? -eq 0 ] && grep -q '\[  PASSED  \] 1 test' "$work/test.log"; then
            echo "  passed $test"
        else
            status=1
            cat "$work/test.log"
        fi
    done
}
