#!/usr/bin/env bash
# Runs one Windows test program under 64-bit Wine with the project's settings.
# ./nimbex test provides the prefix, the display and the wineserver's end.
set -eu
: "${WINEPREFIX:=$(cd "$(dirname "$0")/.." && pwd)/build/wineprefix}"
export WINEPREFIX WINEDEBUG=-all LC_ALL=zh_CN.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml="
exec /usr/lib/wine/wine64 "$@"
