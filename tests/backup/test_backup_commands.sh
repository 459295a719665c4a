#!/usr/bin/env bash
# The headless backup and restore commands of the program, as a scheduled
# backup uses them: exit status, messages, and archives the zip tools read.
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime # the program's instance lock: one of our own
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
count() { "$program" sql "$work/demo" "SELECT COUNT(*) AS n FROM $1" | tail -1; }

"$program" demo "$work/demo" >/dev/null || fail "demo exited $?"
mkdir "$work/sicherung"

# backup: the twelve tables under their bare names, an archive unzip accepts.
"$program" backup "$work/demo" "$work/sicherung" >"$work/out" 2>"$work/err" \
    || fail "backup exited $?: $(cat "$work/err")"
grep -q "12 Dateien in" "$work/out" || fail "backup message: $(cat "$work/out")"
[ ! -s "$work/err" ] || fail "backup wrote to stderr: $(cat "$work/err")"
if command -v unzip >/dev/null; then
    unzip -tq "$work/sicherung/daten.pd" >/dev/null || fail "unzip -t refuses the archive"
    names=$(unzip -Z1 "$work/sicherung/daten.pd" | sort | tr '\n' ' ')
    [ "$names" = "Archiv.db Ergebnis.db Fahrtenbuch.db Kasse.db Master.db Personen.db Reparatur.db Steuer.db Tanken.db Termine.DB Vorlagen.DB xy.db " ] \
        || fail "archive members: $names"
fi

# restore: the saved state comes back.
vehicles=$(count Master)
sqlite3 "$work/demo/Master.db" "DELETE FROM Master"
[ "$(count Master)" = 0 ] || fail "the register was not emptied for the test"
"$program" restore "$work/demo" "$work/sicherung" >"$work/out" 2>"$work/err" \
    || fail "restore exited $?: $(cat "$work/err")"
grep -q "12 Dateien aus" "$work/out" || fail "restore message: $(cat "$work/out")"
[ "$(count Master)" = "$vehicles" ] || fail "restore brought back $(count Master) vehicles"

# Failures: exit status 1, the reason on stderr, nothing changed.
"$program" restore "$work/demo" "$work/leer" >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 1 ] || fail "restore without archive exited $status"
grep -q "Error - no zip file specified" "$work/err" || fail "restore message: $(cat "$work/err")"
[ "$(count Master)" = "$vehicles" ] || fail "a failed restore changed the register"
"$program" backup "$work/gibt-es-nicht" "$work/sicherung" >/dev/null 2>"$work/err"
[ "$?" = 1 ] || fail "backup of a missing folder did not fail"
grep -q "existiert nicht" "$work/err" || fail "backup message: $(cat "$work/err")"
"$program" backup "$work/demo" >/dev/null 2>&1
[ "$?" = 2 ] || fail "backup without a target folder did not show the usage"

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "backup commands: all checks passed"
