#!/usr/bin/env bash
# Builds the benchmark fleet (once) and prints the spreadsheet figures: CSV
# export against sqlite3 -csv, statement import, fleet chart data:
#   bench/run_sheet_bench.sh [BUILD_DIR] [FLEET_DIR] [RUNS]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/bench_fleet.sh"
build=${1:-build}
fleet=${2:-$build/bench-fleet}
runs=${3:-5}
make_bench_fleet "$build" "$fleet"
"$build/bench/bench_sheets" "$fleet" "$runs"
