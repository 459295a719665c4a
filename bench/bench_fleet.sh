# The benchmark fleet for the benchmark scripts; source this file.

# make_bench_fleet BUILD_DIR FLEET_DIR [VEHICLES]: builds the fleet in
# FLEET_DIR unless one is there already (building it takes a while).
make_bench_fleet() {
    local build=$1 fleet=$2
    shift 2
    if [ ! -f "$fleet/Tanken.db" ]; then
        rm -rf "$fleet"
        "$build/bench/bench_make_fleet" "$fleet" "$@"
    fi
}
