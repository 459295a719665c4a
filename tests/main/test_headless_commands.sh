#!/usr/bin/env bash
# The headless commands of the program: init, demo and sql, as scripts use them.
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# init: twelve empty tables and the installation files; never over existing tables.
"$program" init "$work/neu" >/dev/null || fail "init exited $?"
count=$(ls "$work/neu" | grep -ci '\.db$')
[ "$count" = 12 ] || fail "init made $count tables, not 12"
[ -f "$work/neu/Termine.DB" ] && [ -f "$work/neu/Vorlagen.DB" ] || fail "table file names"
if "$program" init "$work/neu" 2>"$work/err"; then fail "init overwrote existing tables"; fi
grep -q "nicht überschrieben" "$work/err" || fail "init refusal message: $(cat "$work/err")"

# demo: a sample fleet.
"$program" demo "$work/demo" >/dev/null || fail "demo exited $?"
vehicles=$("$program" sql "$work/demo" "SELECT COUNT(*) AS n FROM Master" | tail -1)
[ "$vehicles" -ge 20 ] 2>/dev/null || fail "demo has $vehicles vehicles"
persons=$("$program" sql "$work/demo" "SELECT COUNT(*) AS n FROM Personen" | tail -1)
[ "$persons" = 12 ] || fail "demo has $persons persons"

# sql: header line, tab-separated rows, dates and numbers as the grids show them.
out=$("$program" sql "$work/demo" \
    'SELECT Fahrzeug, Datum FROM termine WHERE Datum >= "01.01.2000" ORDER BY Datum ASC')
[ "$(echo "$out" | head -1)" = "$(printf 'Fahrzeug\tDatum')" ] || fail "sql header: $(echo "$out" | head -1)"
echo "$out" | sed -n 2p | grep -Eq $'^HH-QV [0-9]+\t[0-9]{2}\\.[0-9]{2}\\.[0-9]{4}$' \
    || fail "sql row: $(echo "$out" | sed -n 2p)"
money=$("$program" sql "$work/demo" 'SELECT Betrag FROM Tanken WHERE Betrag > 10' | sed -n 2p)
echo "$money" | grep -Eq '^[0-9.]+,[0-9]{2}$' || fail "money shown as '$money'"

# sql errors: message on stderr, exit status 1, nothing on stdout.
"$program" sql "$work/demo" 'SELEKT * FROM Master' >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 1 ] || fail "bad query exit status $status"
[ -s "$work/err" ] && [ ! -s "$work/out" ] || fail "bad query output"
"$program" sql "$work/demo" 'DELETE FROM Master' >/dev/null 2>&1 && fail "DELETE ran"
left=$("$program" sql "$work/demo" "SELECT COUNT(*) AS n FROM Master" | tail -1)
[ "$left" = "$vehicles" ] || fail "DELETE changed the register"

# sql prints rows as they come: the first rows of an endless result arrive
# at once, and a query past the memory ceiling stops with a German message.
first=$(timeout 60 "$program" sql "$work/demo" \
    'WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i FROM n' |
    head -3 | tail -1)
[ "$first" = 2 ] || fail "endless result: no rows as they came ($first)"
timeout 120 "$program" sql "$work/demo" \
    'WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i, randomblob(1000) FROM n ORDER BY random()' \
    >/dev/null 2>"$work/err"
status=$?
[ "$status" = 1 ] || fail "query past the ceiling: exit status $status"
grep -q "Arbeitsspeicher" "$work/err" || fail "query past the ceiling: $(cat "$work/err")"
"$program" sql "$work/demo" 'SELECT randomblob(300000000) AS b' >/dev/null 2>"$work/err" &&
    fail "a 300 MB value was made"
grep -q "Arbeitsspeicher" "$work/err" || fail "huge value: $(cat "$work/err")"

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "headless commands: all checks passed"
