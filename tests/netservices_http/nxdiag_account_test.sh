#!/usr/bin/env bash
# nxdiag account against the simulator (run by with_account_sim.sh with ACCOUNT
# and EMPTY): the printed answer for a NAT account asked past a server with an
# empty reply, and the exit codes of an unknown user (with its one stderr line)
# and of missing arguments.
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
"$NIMBEX_SOURCE/tests/wine-run.sh" "$NIMBEX_DIST/nxdiag.exe" account >/dev/null 2>&1
[ $? = 2 ] || { echo "FAIL: no domain must exit 2"; fail=1; }
exit $fail
