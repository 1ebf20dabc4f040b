# ./nimbex run [--tour]: Nimbex under Wine in a namespace world that plays the
# provider and the internet (tests/world/net_world.sh: the machine's and the
# provider's DNS servers, the DDNS servers with the account service on port
# 5353, the web host, the probe sites, a customer domain for each rank).
#   ./nimbex run          logs in with the demo domain and leaves the window to
#                         you on the current display (or a virtual one); Ctrl+C
#                         stops Nimbex, the world and the display
#   ./nimbex run --tour   walks the main flows by itself, one screenshot per step
#                         in out/tour/; exits non-zero when a step fails
#   --arch win32          first, either way: the shipped 32-bit build under
#                         emulation (scripts/emulation.sh) instead of x86_64
# Sourced by ./nimbex after the build. Needs root (network namespaces).

DEMO_DOMAIN=vip.kvdns.net

run_in_world() {   # MODE ARG: tests/tour/tour_in_world.sh inside the world
    local doubles="$BUILD/$ARCH/tests/world/doubles" nxtour="$BUILD/$ARCH/tests/tour/nxtour.exe"
    [ -f "$nxtour" ] && [ -f "$doubles/netsh.exe" ] ||
        { echo "nimbex: the test build is missing (nxtour.exe, doubles); run ./nimbex build" >&2; return 1; }
    bash "$ROOT/tests/world/net_world.sh" --run "$doubles" "$DIST/$ARCH/nxdiag.exe" -- \
        bash "$ROOT/tests/tour/tour_in_world.sh" "$DIST/$ARCH" "$nxtour" "$@"
}

run_nimbex() {
    local mode=demo
    parse_arch "$@"; shift "$ARCH_SHIFT"
    case "${1:-}" in
        --tour) mode=tour ;;
        "") ;;
        *) echo "usage: ./nimbex run [--arch win32|win64] [--tour]" >&2; return 2 ;;
    esac
    [ "$(id -u)" = 0 ] || { echo "nimbex: the provider's world needs root (network namespaces)" >&2; return 1; }
    if [ "$ARCH" = win32 ]; then use_emulation || return 1; else export "$NO_32BIT_RUNS"; fi
    if [ -z "${DISPLAY:-}" ] || [ "$mode" = tour ]; then
        start_xvfb   # the tour keeps off the user's screen
    fi
    trap stop_wine EXIT
    if [ "$mode" = tour ]; then
        echo "tour: Nimbex on the virtual display $DISPLAY in the provider's world; screenshots go to out/tour/"
        run_in_world tour "$ROOT/out/tour"
        local rc=$?
        [ $rc -eq 0 ] && echo "tour: every step reached its state; see out/tour/*.png" ||
            echo "tour: a step failed (above); the screenshots so far are in out/tour/" >&2
        return $rc
    fi
    cat <<EOT
Starting: a network namespace world (the machine's and the provider's DNS servers on
dnsmasq, the account service simulator for the DDNS servers on port 5353, the web
host, four probe sites, customer domains: healthy, stale, pinned, dead and one per
rank such as $DEMO_DOMAIN), and Nimbex under Wine in it on display $DISPLAY,
to log in with $DEMO_DOMAIN. Other domains to try: healthy.kvdns.net, stale.kvdns.net
(its DNS stage fails and can be repaired), corp.kvdns.com, nobody.kvdns.net (refused).
Stop: Ctrl+C here (or the tray menu's exit); the namespaces, DNS servers,
simulator, wineserver and any virtual display go with it.
EOT
    run_in_world demo "$DEMO_DOMAIN"
}

run_nimbex "$@"
