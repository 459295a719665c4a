#!/usr/bin/env bash
# Crash trials: kills the headless backup and restore with SIGKILL at random
# moments and checks what is left.
#
#     tests/backup/crash_trials.sh PROGRAM [TRIALS]
#
# PROGRAM is the built qv-pendrova; TRIALS (default 100) is the number of
# kills for backup and for restore each.
#
# After a killed backup the backup folder holds the old archive byte for
# byte, or a complete new one that restores the fleet. After a killed
# restore, once the next command has recovered the folder, every table is
# sound and the tables are all old or all new, never a mixture; no journal
# or temporary file stays. Exit status 0 when every trial passed.
set -uo pipefail
if [[ $# -lt 1 ]]; then
    echo "usage: $0 PROGRAM [TRIALS]" >&2
    exit 2
fi
program=$(readlink -f "$1")
trials=${2:-100}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime QV_SETTINGS_DIR=$work/settings QT_QPA_PLATFORM=offscreen
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Fingerprint of the twelve tables of a folder, in name order.
tables_of() { (cd "$1" && ls -1 | grep -i '\.db$' | sort | xargs -r sha256sum); }
now_ms() { date +%s%3N; }
random_pause() { # a random moment in [0, 1.3 * $1 ms]
    local ms=$((RANDOM * 13 * $1 / 327670))
    sleep "$(printf '%d.%03d' $((ms / 1000)) $((ms % 1000)))"
}

"$program" demo "$work/fleet" >/dev/null || { echo "demo failed"; exit 1; }
"$program" init "$work/empty" >/dev/null || { echo "init failed"; exit 1; }
mkdir -p "$work/old" "$work/new"
"$program" backup "$work/empty" "$work/old" >/dev/null || { echo "backup failed"; exit 1; }
"$program" backup "$work/fleet" "$work/new" >/dev/null || { echo "backup failed"; exit 1; }
old_tables=$(tables_of "$work/empty")
new_tables=$(tables_of "$work/fleet")
[[ $old_tables != "$new_tables" ]] || { echo "fixture: old and new tables are equal"; exit 1; }

# A restored archive must hold exactly the fleet.
restores_fleet() {
    rm -rf "$work/probe" && cp -r "$work/empty" "$work/probe"
    "$program" restore "$work/probe" "$1" >/dev/null 2>&1 && [[ $(tables_of "$work/probe") == "$new_tables" ]]
}

# ---- backup ---------------------------------------------------------------
start=$(now_ms)
"$program" backup "$work/fleet" "$work/new" >/dev/null
backup_ms=$(($(now_ms) - start + 1))
kept_old=0
got_new=0
for ((i = 1; i <= trials; i++)); do
    rm -rf "$work/dest" && mkdir "$work/dest" && cp "$work/old/daten.pd" "$work/dest/daten.pd"
    "$program" backup "$work/fleet" "$work/dest" >/dev/null 2>&1 &
    pid=$!
    random_pause "$backup_ms"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    if cmp -s "$work/dest/daten.pd" "$work/old/daten.pd"; then
        kept_old=$((kept_old + 1))
    elif restores_fleet "$work/dest"; then
        got_new=$((got_new + 1))
    else
        fail "backup trial $i: the archive is neither the old one nor a sound new one"
        cp "$work/dest/daten.pd" "$work/failed-backup-$i.pd" 2>/dev/null
    fi
    [[ $(tables_of "$work/fleet") == "$new_tables" ]] || fail "backup trial $i changed the tables"
done
echo "backup: $trials kills after 0..$((backup_ms * 13 / 10)) ms: old archive kept $kept_old," \
    "complete new archive $got_new, failures $failures"

# ---- restore --------------------------------------------------------------
restore_failures=$failures
start=$(now_ms)
rm -rf "$work/target" && cp -r "$work/empty" "$work/target"
"$program" restore "$work/target" "$work/new" >/dev/null
restore_ms=$(($(now_ms) - start + 1))
all_old=0
all_new=0
for ((i = 1; i <= trials; i++)); do
    rm -rf "$work/target" && cp -r "$work/empty" "$work/target"
    "$program" restore "$work/target" "$work/new" >/dev/null 2>&1 &
    pid=$!
    random_pause "$restore_ms"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    # The next command puts an interrupted restore back first.
    mkdir -p "$work/after"
    "$program" backup "$work/target" "$work/after" >/dev/null 2>"$work/err" ||
        fail "restore trial $i: the folder cannot be saved afterwards: $(cat "$work/err")"
    state=$(tables_of "$work/target")
    if [[ $state == "$old_tables" ]]; then
        all_old=$((all_old + 1))
    elif [[ $state == "$new_tables" ]]; then
        all_new=$((all_new + 1))
    else
        fail "restore trial $i: the tables are a mixture of old and new"
    fi
    for table in "$work"/target/*.[dD][bB]; do
        result=$(sqlite3 "$table" "PRAGMA integrity_check" 2>&1)
        [[ $result == ok ]] || fail "restore trial $i: $(basename "$table"): $result"
    done
    leftovers=$(ls -A "$work/target" | grep -E '^\.|-journal$|-wal$|-shm$')
    [[ -z $leftovers ]] || fail "restore trial $i left: $leftovers"
done
echo "restore: $trials kills after 0..$((restore_ms * 13 / 10)) ms: all old $all_old," \
    "all new $all_new, failures $((failures - restore_failures))"
exit $((failures > 0))
