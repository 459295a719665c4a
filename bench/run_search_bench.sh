#!/usr/bin/env bash
# Builds a fleet of 100,000 vehicles (once) and times the part-of-text search
# side by side with sqlite3:  bench/run_search_bench.sh [BUILD_DIR] [FLEET_DIR]
set -euo pipefail
build=${1:-build}
fleet=${2:-$build/bench-fleet-100k}
if [ ! -f "$fleet/Master.db" ]; then
    rm -rf "$fleet"
    "$build/bench/bench_make_fleet" "$fleet" 100000
fi
"$build/bench/bench_search" "$fleet" 7
