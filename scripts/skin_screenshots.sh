#!/usr/bin/env bash
# Screenshots of the shipped skin under Wine: the login page, the five inner pages
# of the main panel (with a check running and finished), the reseller's variant and
# the message box, each shown by skinview.exe with sample texts, written as PNG
# files to out/screens/ (or the folder given).
# Needs a build: ./nimbex build (skinview.exe and skin/skin.zip in dist/win64/).
# Usage: scripts/skin_screenshots.sh [OUTDIR]
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${NIMBEX_BUILD_DIR:-$ROOT/build}"
DIST="${NIMBEX_DIST_DIR:-$ROOT/dist}/win64"
OUT="${1:-$ROOT/out/screens}"
export WINEPREFIX="${WINEPREFIX:-$BUILD/wineprefix}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINE=/usr/lib/wine/wine64
SKINVIEW="$DIST/skinview.exe"
ZIP="$DIST/skin/skin.zip"

[ -f "$SKINVIEW" ] && [ -f "$ZIP" ] || { echo "skin_screenshots: build first (no $SKINVIEW or $ZIP)" >&2; exit 1; }
mkdir -p "$OUT"
WORK="$(mktemp -d)"
VIEW_PID=""
source "$ROOT/scripts/xvfb.sh"

cleanup() {
    [ -n "$VIEW_PID" ] && kill "$VIEW_PID" 2>/dev/null || true
    /usr/lib/wine/wineserver -k 2>/dev/null || true
    stop_xvfb
    rm -rf "$WORK"
}
trap cleanup EXIT

start_xvfb 1024x768x24   # our own display

mkdir -p "$WINEPREFIX"
[ -f "$WINEPREFIX/system.reg" ] || LC_ALL=zh_CN.UTF-8 "$WINE" wineboot -i >/dev/null 2>&1 || true

# The window opens at the login page size; the main panel pages need the size and
# caption-button places that the program sets after a login, and the animations
# need the pictures that the program sets while a check runs. Copies of the skin
# with main.xml changed that way stand in for the program.
# variant DEST_ZIP [size=W,H | NAME.ATTR=VALUE]...
variant() {
    python3 - "$ZIP" "$@" <<'PY'
import os, sys, zipfile
import xml.etree.ElementTree as ET
src, dst, changes = sys.argv[1], sys.argv[2], sys.argv[3:]
with zipfile.ZipFile(src) as z:
    entries = {n: z.read(n) for n in z.namelist()}
root = ET.fromstring(entries["main.xml"])
by_name = {}
for e in root.iter():
    by_name.setdefault(e.get("name"), e)
for change in changes:
    key, value = change.split("=", 1)
    if "." in key:
        name, attr = key.split(".", 1)
        by_name[name].set(attr, value)
    else:
        root.set(key, value)
entries["main.xml"] = ET.tostring(root, encoding="utf-8", xml_declaration=True)
os.makedirs(os.path.dirname(dst), exist_ok=True)
with zipfile.ZipFile(dst, "w", zipfile.ZIP_DEFLATED) as z:
    for n, data in entries.items():
        z.writestr(n, data)
PY
}
MAIN_LAYOUT=(size=314,520 btn_mini.pos=280,1,294,31 btn_mini.visible=true
             btn_close.pos=300,1,314,31 label_title.pos=30,0,280,32 control_logo.visible=true)
MAIN_ZIP="$WORK/main_panel/skin.zip"
CHECKING_ZIP="$WORK/checking/skin.zip"
variant "$MAIN_ZIP" "${MAIN_LAYOUT[@]}"
variant "$CHECKING_ZIP" "${MAIN_LAYOUT[@]}" control_gif.bkimage=det_checking.gif \
    control_dns_gif.bkimage=dns.gif
# The reseller's variant: neutral DNS button, no renewal link, no remote assistance.
OEM_ZIP="$WORK/oem/skin.zip"
variant "$OEM_ZIP" "${MAIN_LAYOUT[@]}" renew.visible=false btn_tandrix.enabled=false \
    "btn_korveldns.normalimage=file='btn_commondns.png' source='0,0,215,53'" \
    "btn_korveldns.hotimage=file='btn_commondns.png' source='215,0,430,53'" \
    "btn_korveldns.pushedimage=file='btn_commondns.png' source='430,0,645,53'" \
    "btn_korveldns.disabledimage=file='btn_commondns.png' source='645,0,860,53'"

winpath() { local p; p="$(readlink -f "$1")"; echo "Z:${p//\//\\}"; }

# shot NAME ZIP FILE [skinview changes...]
shot() {
    local name=$1 zip=$2 file=$3 wid=""
    shift 3
    LC_ALL=zh_CN.UTF-8 "$WINE" "$SKINVIEW" --zip "$(winpath "$zip")" --file "$file" "$@" \
        >"$WORK/$name.log" 2>&1 &
    VIEW_PID=$!
    for _ in $(seq 150); do
        wid="$(xdotool search --onlyvisible --name '^skinview$' 2>/dev/null | head -1 || true)"
        [ -n "$wid" ] && break
        kill -0 "$VIEW_PID" 2>/dev/null || break
        sleep 0.2
    done
    if [ -z "$wid" ]; then
        echo "skin_screenshots: $name: no window" >&2
        cat "$WORK/$name.log" >&2
        kill "$VIEW_PID" 2>/dev/null || true
        wait "$VIEW_PID" 2>/dev/null || true
        VIEW_PID=""
        return 1
    fi
    xdotool mousemove 0 0   # no hover look in the picture
    sleep 1.5   # let it paint (and the GIFs reach a frame)
    import -window "$wid" "$OUT/$name.png"
    kill "$VIEW_PID" 2>/dev/null || true
    wait "$VIEW_PID" 2>/dev/null || true
    VIEW_PID=""
    echo "$OUT/$name.png"
}

TITLE="KorvelNimbex Ver 1.0.0.1"
DOMAIN="myhome.kvdns.net"
PANEL=(--text "label_title=$TITLE" --select switch0=1
       --text "label_domain=$DOMAIN" --text "domain=$DOMAIN"
       --text "domain_time=[2026-01-01--2027-01-01]")
TRANSCRIPT="正在ping $DOMAIN 【203.0.113.8】 具有12字节的数据
来自 203.0.113.8 的回复：字节=12 时间=23ms TTL=52 
来自 203.0.113.8 的回复：字节=12 时间=21ms TTL=52 
来自 203.0.113.8 的回复：字节=12 时间=22ms TTL=52 
来自 203.0.113.8 的回复：字节=12 时间<1ms TTL=52 
域名对应IP：203.0.113.8，请检查与服务器当前IP是否一致"

failed=0
shot login "$ZIP" main.xml --text "label_title=$TITLE" || failed=1
shot main_home "$MAIN_ZIP" main.xml "${PANEL[@]}" --select switch1=0 || failed=1
shot main_check "$MAIN_ZIP" main.xml "${PANEL[@]}" --select switch1=1 \
    --text label_check_result=正常 --text label_dns_result=正常 --text label_dns_cache_result=正常 \
    --hide text_check_message --show text_check_message2 --show btn_recheck || failed=1
shot main_checking "$CHECKING_ZIP" main.xml "${PANEL[@]}" --select switch1=1 \
    --text label_check_result=正常 || failed=1
shot main_link_start "$MAIN_ZIP" main.xml "${PANEL[@]}" --select switch1=2 || failed=1
shot main_link "$MAIN_ZIP" main.xml "${PANEL[@]}" --select switch1=2 \
    --hide btn_checknetwork --hide text_checknatwork_start --show text_checknatwork_finish \
    --show text_checknatwork_end --show text_checknatwork_end2 --text "text_checknatwork_end2=$TRANSCRIPT" \
    --text "text_checknatwork_result=连接服务器成功，如还无法打开程序，请查看服务器程序端口是否开放。" || failed=1
shot main_dns "$MAIN_ZIP" main.xml "${PANEL[@]}" --select switch1=3 \
    --text label_change_dns_message=应用设置完成 || failed=1
shot main_cache "$MAIN_ZIP" main.xml "${PANEL[@]}" --select switch1=4 \
    --text label_cleardnscache_message1=成功清除DNS缓存 || failed=1
shot oem_home "$OEM_ZIP" main.xml "${PANEL[@]}" --select switch1=0 || failed=1
shot oem_dns "$OEM_ZIP" main.xml "${PANEL[@]}" --select switch1=3 || failed=1
shot messagebox "$ZIP" messagebox.xml \
    --text "text_message=如果您是企业用户，建议选择商业版，如果您是个人用户，建议选择VIP版。" \
    --show btn_urlleft --show btn_url --text btn_url=升级VIP版 || failed=1
exit $failed
