#!/usr/bin/env bash
# nxdiag account against the simulator (run by with_account_sim.sh with ACCOUNT
# and EMPTY): the printed answer for a NAT account asked past a server with an
# empty reply, and the exit codes of an unknown user (with its one stderr line)
# and of missing arguments; the request of a domain holding "#" and "&".
set -u
run() { "$NIMBEX_SOURCE/tests/wine-run.sh" "$NIMBEX_DIST/nxdiag.exe" account "$@" 2>&1 | tr -d '\r'; }
fail=0

expected="servers: 2
result: 2 (NAT account)
rank: 5
service: 2024-02-01 -- 2025-01-31
nat domain: nat.kvdns.org"
actual=$(run nat.kvdns.net "$NX_SIM_EMPTY" "$NX_SIM_ACCOUNT")
[ "$actual" = "$expected" ] || { echo "FAIL: NAT account printed:"; echo "$actual"; fail=1; }

error=$("$NIMBEX_SOURCE/tests/wine-run.sh" "$NIMBEX_DIST/nxdiag.exe" account nobody.kvdns.net "$NX_SIM_ACCOUNT" 2>&1 >/dev/null)
[ $? = 1 ] || { echo "FAIL: an unknown user must exit 1"; fail=1; }
[ "$(echo "$error" | tr -d '\r')" = "nxdiag: the account query failed" ] || { echo "FAIL: unknown user, stderr: $error"; fail=1; }
# "#" and "&" in the domain rewrote the request and dropped its signature:
# every query value is percent-encoded, the signature made over the name itself.
odd='a&PassPhrase=0#x.kvdns.net'
: > "$NX_SIM_LOG"
run "$odd" "$NX_SIM_ACCOUNT" >/dev/null
signed=$(python3 -c 'import hashlib, sys
md5 = lambda t: hashlib.md5(t.encode()).hexdigest()
user = sys.argv[1]; phrase = md5(user + "QAVPTRHW")
print("userName=a%26PassPhrase%3D0%23x.kvdns.net&PassPhrase=" + phrase + "&MD5STR=" + md5(user + phrase + "PLOXUmessengerSHIFTEDonHARBOR"))' "$odd")
grep -qF "path=/ddnsAssistant.php?$signed" "$NX_SIM_LOG" ||
    { echo "FAIL: the odd domain's request, wanted $signed in:"; cat "$NX_SIM_LOG"; fail=1; }

"$NIMBEX_SOURCE/tests/wine-run.sh" "$NIMBEX_DIST/nxdiag.exe" account >/dev/null 2>&1
[ $? = 2 ] || { echo "FAIL: no domain must exit 2"; fail=1; }
exit $fail
