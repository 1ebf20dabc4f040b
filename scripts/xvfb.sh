# Sourced: one virtual display for a run of Wine programs.
#   start_xvfb [SCREEN]  starts Xvfb on a free display number (SCREEN as its
#                        -screen 0 takes it, 1280x800x24 when not given),
#                        exports DISPLAY and sets XVFB_PID; 1 when none started
#   stop_xvfb            ends the display start_xvfb started, if any
start_xvfb() {
    local screen=${1:-1280x800x24} number _
    number=$(mktemp) || return 1
    # Xvfb picks the number itself and writes it once it accepts clients.
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$number" >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s "$number" ] && break
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    if [ -s "$number" ]; then
        export DISPLAY=":$(tr -d '\n' < "$number")"
        rm -f "$number"
        return 0
    fi
    rm -f "$number"
    stop_xvfb
    echo "could not start Xvfb" >&2
    return 1
}

stop_xvfb() {
    if [ -n "${XVFB_PID:-}" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
    XVFB_PID=
    return 0
}
