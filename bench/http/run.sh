#!/usr/bin/env bash
# HTTP benchmark: one HttpGetText (the signed rank query) and one QueryUserRank
# round (rank query and NAT list query of a paid account) against the same
# requests made by the curl command-line tool, all against the account-service
# simulator on loopback, in one run. Nimbex is timed in process; curl by its
# own transfer time (time_total) and by its whole process per request. Wine's
# process start is measured apart. Reports medians and ratios.
# Usage: bench/http/run.sh [RUNS]    (after ./nimbex build)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${NIMBEX_BUILD_DIR:-$ROOT/build}"
export RUNS=${1:-30} BENCH="$BUILD/win64/bench/http_bench.exe"
export WINEPREFIX="$BUILD/wineprefix" WINEDEBUG=-all LC_ALL=zh_CN.UTF-8 WINEDLLOVERRIDES="mscoree,mshtml="
[ -f "$BENCH" ] || { echo "no $BENCH: run ./nimbex build first" >&2; exit 1; }
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
/usr/lib/wine/wine64 wineboot >/dev/null 2>&1 || true

measure() {   # runs inside with_account_sim.sh: NX_SIM_ACCOUNT serves the account table
    set -euo pipefail
    local wine=/usr/lib/wine/wine64 server=$NX_SIM_ACCOUNT user=vip.kvdns.net i
    median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
    now_ms() { echo $(( $(date +%s%N) / 1000 )) | awk '{printf "%.3f", $1 / 1000}'; }

    # The same URLs the client builds (PassPhrase and MD5STR as the simulator checks them).
    local pass md5 rank_url nat_url
    pass=$(printf '%s' "${user}QAVPTRHW" | md5sum | cut -c1-32)
    md5=$(printf '%s' "${user}${pass}PLOXUmessengerSHIFTEDonHARBOR" | md5sum | cut -c1-32)
    rank_url="http://$server:5353/ddnsAssistant.php?userName=$user&PassPhrase=$pass&MD5STR=$md5"
    nat_url="http://$server:5353/client_getNatDomainList.php?DomainNames=$user&Rand=12345"

    local nimbex wine_start curl_get_t curl_round_t curl_get_p curl_round_p
    nimbex=$("$wine" "$BENCH" "$server" "$user" "$RUNS")
    wine_start=$(for i in $(seq 0 "$RUNS"); do
        local s; s=$(now_ms); "$wine" "$BENCH" --noop; awk -v a="$s" -v b="$(now_ms)" 'BEGIN {print b - a}'
    done | tail -n +2 | median)
    curl_get_t=$(for i in $(seq "$RUNS"); do curl -s -o /dev/null -w '%{time_total}\n' "$rank_url"; done |
                 awk '{print $1 * 1000}' | median)
    curl_round_t=$(for i in $(seq "$RUNS"); do
        a=$(curl -s -o /dev/null -w '%{time_total}' "$rank_url")
        b=$(curl -s -o /dev/null -w '%{time_total}' "$nat_url")
        awk -v a="$a" -v b="$b" 'BEGIN {print (a + b) * 1000}'
    done | median)
    curl_get_p=$(for i in $(seq "$RUNS"); do
        s=$(now_ms); curl -s -o /dev/null "$rank_url"; awk -v a="$s" -v b="$(now_ms)" 'BEGIN {print b - a}'
    done | median)
    curl_round_p=$(for i in $(seq "$RUNS"); do
        s=$(now_ms); curl -s -o /dev/null "$rank_url"; curl -s -o /dev/null "$nat_url"
        awk -v a="$s" -v b="$(now_ms)" 'BEGIN {print b - a}'
    done | median)

    awk -v runs="$RUNS" -v ws="$wine_start" \
        -v ng="$(sed -n 's/^http_get_text_ms //p' <<<"$nimbex")" \
        -v nq="$(sed -n 's/^query_user_rank_ms //p' <<<"$nimbex")" \
        -v cgt="$curl_get_t" -v crt="$curl_round_t" -v cgp="$curl_get_p" -v crp="$curl_round_p" 'BEGIN {
        printf "runs per measurement: %d (medians, ms; Nimbex after one warm-up round)\n", runs
        printf "HttpGetText:        Nimbex %7.3f   curl transfer %7.3f (ratio %5.2f)   curl process %7.3f (ratio %5.2f)\n", ng, cgt, ng / cgt, cgp, ng / cgp
        printf "QueryUserRank:      Nimbex %7.3f   curl transfer %7.3f (ratio %5.2f)   curl processes %6.3f (ratio %5.2f)\n", nq, crt, nq / crt, crp, nq / crp
        printf "Wine process start: %.1f ms (a Windows program that does nothing, not in the figures above)\n", ws
    }'
}
export -f measure
"$ROOT/tests/world/with_account_sim.sh" ACCOUNT=account -- bash -c measure
