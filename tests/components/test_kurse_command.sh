#!/usr/bin/env bash
# "kurse": the calculator's rates from a file of euro reference rates, as a
# script updates them.
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$program" init "$work/neu" >/dev/null || fail "init exited $?"
cp "$work/neu/Namen.txt" "$work/namen.before"
cp "$work/neu/Kurz.txt" "$work/kurz.before"
printf 'Date, USD, JPY, BGN, CZK, DKK, GBP, HUF, PLN, RON, SEK, CHF, ISK, NOK, TRY, AUD, CAD, CNY, \n11 December 2026, 1.2, 170.5, N/A, 25.1, 7.46, 0.9, 390, 4.3, 5.1, 11.2, 0.94, 150, 11.9, 50.1, 1.8, 1.6, 8.3, \n' >"$work/eurofxref.csv"
out=$("$program" kurse "$work/neu" "$work/eurofxref.csv") || fail "kurse exited $?"
echo "$out" | grep -q "Kurse übernommen (Stand 11 December 2026)" || fail "kurse output: $out"
usd=$(paste -d'|' "$work/neu/Kurz.txt" "$work/neu/Tab.txt" | grep '^USD|' | cut -d'|' -f2)
[ "$usd" = "1,2" ] || fail "USD rate is '$usd'"
dm=$(paste -d'|' "$work/neu/Kurz.txt" "$work/neu/Tab.txt" | grep '^DM|' | cut -d'|' -f2)
[ "$dm" = "1,95583" ] || fail "DM rate is '$dm'"
[ "$(head -1 "$work/neu/Tab.txt")" = "1" ] || fail "euro rate changed"
cmp -s "$work/namen.before" "$work/neu/Namen.txt" || fail "Namen.txt changed"
cmp -s "$work/kurz.before" "$work/neu/Kurz.txt" || fail "Kurz.txt changed"

# A file it cannot read: German message, exit status 1, rates unchanged.
cp "$work/neu/Tab.txt" "$work/tab.before"
"$program" kurse "$work/neu" "$work/fehlt.csv" >"$work/out" 2>"$work/err" && fail "missing file accepted"
grep -q "kann nicht gelesen werden" "$work/err" || fail "message: $(cat "$work/err")"
echo "kein Kurs" >"$work/kaputt.csv"
"$program" kurse "$work/neu" "$work/kaputt.csv" 2>"$work/err" && fail "bad file accepted"
grep -q "ist keine Kursdatei" "$work/err" || fail "message: $(cat "$work/err")"
cmp -s "$work/tab.before" "$work/neu/Tab.txt" || fail "refused file changed the rates"

[ "$failures" = 0 ] && echo "kurse command: all checks passed"
exit "$failures"
