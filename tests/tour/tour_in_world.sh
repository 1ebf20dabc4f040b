#!/usr/bin/env bash
# Nimbex in the provider's world, driven by nxtour. Runs inside the namespace
# that tests/world/net_world.sh --run builds (NXW_RUN_DIR holds the doubles):
#   tour_in_world.sh DIST_DIR NXTOUR_EXE tour OUTDIR    the guided tour, one PNG per step
#   tour_in_world.sh DIST_DIR NXTOUR_EXE tour-keys OUTDIR  the same by keyboard alone
#   tour_in_world.sh DIST_DIR NXTOUR_EXE demo DOMAIN    logs in with DOMAIN, then
#                                                       runs until Nimbex ends
# Nimbex runs with the remote port on (NIMBEX_UI_REMOTE=1) from a copy of
# DIST_DIR beside the netsh and ipconfig doubles. The tour shortens the fixed
# waits to a tenth (NIMBEX_FIXED_WAIT_PERCENT); the demo keeps them.
set -u
[ $# -eq 4 ] || { echo "usage: tour_in_world.sh DIST_DIR NXTOUR_EXE tour OUTDIR|demo DOMAIN" >&2; exit 2; }
dist=$1 nxtour=$2 mode=$3 arg=$4
: "${NXW_RUN_DIR:?run inside net_world.sh --run}"
wine=/usr/lib/wine/wine64
windows_path() { echo "Z:$1" | tr / '\\'; }

cp -r "$dist"/. "$NXW_RUN_DIR/" && cp "$nxtour" "$NXW_RUN_DIR/" || exit 1

# Wine keeps no connection name or static DNS servers for the namespace's
# adapter; Windows does, and the DNS changes (the netsh double) work on them.
guid=$("$wine" "$NXW_RUN_DIR/nxdiag.exe" dns-config 2>/dev/null | tr -d '\r' | sed -n 's/^adapter: //p')
[ -n "$guid" ] || { echo "tour_in_world: no active adapter in the world" >&2; exit 1; }
why=$("$wine" reg add "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\$guid\\Connection" \
    /v Name /d "本地连接" /f 2>&1 >/dev/null &&
"$wine" reg add "HKLM\\SYSTEM\\ControlSet001\\Services\\Tcpip\\Parameters\\Interfaces\\$guid" \
    /v NameServer /d "$NXW_LOCAL1,$NXW_LOCAL2" /f 2>&1 >/dev/null) ||
    { echo "tour_in_world: cannot name the connection of adapter $guid: $why" >&2; exit 1; }
export NIMBEX_UI_REMOTE=1
[ "$mode" = tour ] || [ "$mode" = tour-keys ] && export NIMBEX_FIXED_WAIT_PERCENT=10
(cd "$NXW_RUN_DIR" && exec "$wine" ./Nimbex.exe) > "$NXW_RUN_DIR/nimbex.out" 2>&1 &
nimbex=$!

case "$mode" in
tour|tour-keys)
    rm -rf "$arg" && mkdir -p "$arg"
    keys=; [ "$mode" = tour-keys ] && keys=--keys
    "$wine" "$NXW_RUN_DIR/nxtour.exe" tour $keys "$(windows_path "$arg")"
    rc=$?
    kill "$nimbex" 2>/dev/null
    ls "$arg"/*.png >/dev/null 2>&1 || { echo "tour_in_world: no screenshots in $arg" >&2; rc=1; }
    exit $rc ;;
demo)
    "$wine" "$NXW_RUN_DIR/nxtour.exe" login "$arg" ||
        echo "tour_in_world: the log-in with $arg did not finish; the window stays for you" >&2
    echo "Nimbex runs, logged in with $arg; press Ctrl+C here to stop everything"
    wait "$nimbex" ;;
*)
    echo "tour_in_world: unknown mode $mode" >&2
    kill "$nimbex"; exit 2 ;;
esac
