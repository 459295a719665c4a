#!/usr/bin/env bash
# Builds the benchmark fleet (once) and prints the engine figures side by side
# with sqlite3:  bench/run_engine_bench.sh [BUILD_DIR] [FLEET_DIR]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/bench_fleet.sh"
build=${1:-build}
fleet=${2:-$build/bench-fleet}
make_bench_fleet "$build" "$fleet"
"$build/bench/bench_engine" "$fleet" 5
"$build/bench/bench_grid_memory" "$fleet"
