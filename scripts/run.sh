# ./nimbex run [ARGS]: Nimbex under Wine on the current display, or on a
# virtual one when there is none, beside the simulated provider world; saves a
# screenshot of its window to out/nimbex.png. Sourced by ./nimbex after the build.

start_demo_world() {
    local sim="$ROOT/tests/world/account_sim.py"
    [ -f "$sim" ] || return 0
    python3 "$sim" 127.0.0.1 >"$BUILD/account_sim.log" 2>&1 &
    DEMO_SIM_PID=$!
}

stop_demo_world() {
    [ -n "${DEMO_SIM_PID:-}" ] && kill "$DEMO_SIM_PID" 2>/dev/null || true
}

wait_for_window() {   # $1 title part, $2 seconds; prints the X window id
    local id
    for _ in $(seq $(( $2 * 5 ))); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
    done
    return 1
}

run_nimbex() {
    local virtual="" shot="$ROOT/out/nimbex.png" pid window
    mkdir -p "$ROOT/out"
    if [ -z "${DISPLAY:-}" ]; then
        start_xvfb
        virtual=1
    fi
    trap 'stop_demo_world; stop_wine' EXIT
    prepare_prefix
    start_demo_world
    (cd "$DIST/win64" && wine64 ./Nimbex.exe "$@") &
    pid=$!
    if ! window=$(wait_for_window "Nimbex" 60); then
        echo "nimbex: no Nimbex window appeared (started with: $*)" >&2
        [ -n "$virtual" ] && return 1
    else
        sleep 1   # let the first paint and the GIFs settle
        import -window "$window" "$shot" && echo "screenshot: out/nimbex.png"
    fi
    if [ -n "$virtual" ]; then
        echo "virtual display: Nimbex is stopped now; run with a DISPLAY to use it"
    else
        wait "$pid" || true
    fi
}

run_nimbex "$@"
