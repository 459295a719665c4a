#!/usr/bin/env bash
# Start-up time of the real program on the benchmark fleet (10,000 vehicles,
# 1,000,000 refuellings): from process start to the main window on the
# screen, its tabs filled with the first vehicle's records. The window is
# drawn only after the tables are open and every tab shows its rows, so the
# moment it appears on the (virtual) display is the end of the measurement.
#   bench/run_startup_bench.sh [BUILD_DIR] [RUNS] [FLEET_DIR]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/bench_fleet.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../tests/support/virtual_display.sh"
build=${1:-build}
runs=${2:-11}
fleet=${3:-$build/bench-fleet}
program="$build/QV-Pendrova/qv-pendrova"

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 2; }
done
make_bench_fleet "$build" "$fleet"

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
prepare_program_home
start_virtual_display || { echo "Xvfb did not start" >&2; exit 1; }

# One start: prints the milliseconds until the window is on the screen, or
# nothing when the program could not reach the display (the X server refuses
# a connection now and then while it is polled this often).
measure() {
    local start end pid
    start=$(date +%s%N)
    QT_QPA_PLATFORM=xcb QV_SETTINGS_DIR="$work/settings" XDG_RUNTIME_DIR="$work/run" \
        "$program" --folder "$fleet" >"$work/log" 2>&1 &
    pid=$!
    until xdotool search --onlyvisible --name '^QV-Pendrova$' >/dev/null 2>&1; do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid" 2>/dev/null || true
            grep -q 'could not connect to display' "$work/log" && return 0
            echo "the program ended early:" >&2
            cat "$work/log" >&2
            exit 1
        fi
        sleep 0.01
    done
    end=$(date +%s%N)
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo $(( (end - start) / 1000000 ))
}

times=()
for run in $(seq "$runs"); do
    ms=""
    for _ in 1 2 3; do
        ms=$(measure)
        [ -n "$ms" ] && break
    done
    [ -n "$ms" ] || { echo "the display could not be reached" >&2; exit 1; }
    times+=("$ms")
    echo "run $run: $ms ms"
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
echo "start-up to the filled main window, median of $runs runs: $median ms (target < 500 ms)"
