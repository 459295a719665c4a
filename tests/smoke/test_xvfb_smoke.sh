#!/bin/bash
# Starts the real program on a virtual X display with a fresh data folder and
# a settings location of its own, checks that the main window "QV-Pendrova"
# comes up, and ends it the way a user does: "Datei" > "Beenden" from the
# keyboard, first answering "Programm beenden ?" with Cancel (the program
# must keep running and write nothing), then with OK (the settings must be
# written). $1 is the program.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../support/virtual_display.sh"
program="$1"
work=$(mktemp -d)
xvfb_pid=""
program_pid=""

cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done

"$program" init "$work/data" >/dev/null || fail "init of a fresh data folder failed"
# No tip of the day: this test speaks to the main window and its question.
prepare_program_home
start_virtual_display || fail "Xvfb did not start"

QT_QPA_PLATFORM=xcb QV_SETTINGS_DIR="$work/settings" XDG_RUNTIME_DIR="$work/run" \
    "$program" --folder "$work/data" >"$work/program.log" 2>&1 &
program_pid=$!

window=$(timeout 30 xdotool search --sync --onlyvisible --name '^QV-Pendrova$' | head -n1)
[ -n "$window" ] || fail "the window \"QV-Pendrova\" did not come up"
echo "window QV-Pendrova is up"
settings_file="$work/settings/QV-Pendrova.ini"

# Asks to end the program through the menu and waits for the question.
ask_to_end() {
    xdotool windowfocus --sync "$window"
    sleep 0.3
    xdotool key --clearmodifiers alt+d
    sleep 0.5
    xdotool key Up Return
    question=$(timeout 15 xdotool search --sync --onlyvisible --name '^Bestätigen$' | head -n1)
    [ -n "$question" ] || fail "the question \"Programm beenden ?\" did not come"
    xdotool windowfocus --sync "$question"
    sleep 0.3
}

ask_to_end
before=$(cat "$settings_file" 2>/dev/null)
xdotool key Escape
sleep 1
kill -0 "$program_pid" 2>/dev/null || fail "Cancel ended the program"
[ "$(cat "$settings_file" 2>/dev/null)" == "$before" ] || fail "Cancel wrote the settings"
echo "Cancel keeps the program running and writes nothing"

ask_to_end
xdotool key Return
for _ in $(seq 100); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$program_pid" 2>/dev/null && fail "the program still runs after OK"
wait "$program_pid"
status=$?
program_pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status: $(cat "$work/program.log")"
grep -q '^FensterWidth=' "$settings_file" || fail "the settings were not written"
grep -q '^Tabelle1=' "$settings_file" || fail "the settings were not written"
echo "OK ends the program and writes the settings"
