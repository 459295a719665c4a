#!/usr/bin/env bash
# Builds the benchmark fleet (once) and times "Ausführen" of the fuel
# evaluation in the main window side by side with sqlite3:
#   bench/run_evaluation_bench.sh [BUILD_DIR] [FLEET_DIR] [RUNS]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/bench_fleet.sh"
build=${1:-build}
fleet=${2:-$build/bench-fleet}
runs=${3:-7}
make_bench_fleet "$build" "$fleet"
"$build/bench/bench_fuel_evaluation" "$fleet" "$runs"
