#!/usr/bin/env bash
# Builds a fleet of 100,000 vehicles (once) and times the part-of-text search
# side by side with sqlite3:  bench/run_search_bench.sh [BUILD_DIR] [FLEET_DIR]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/bench_fleet.sh"
build=${1:-build}
fleet=${2:-$build/bench-fleet-100k}
make_bench_fleet "$build" "$fleet" 100000
"$build/bench/bench_search" "$fleet" 7
