#!/usr/bin/env bash
# Fuzzes one harness for real with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer:
#
#     tests/fuzz/run.sh NAME MINUTES
#
# NAME is the <name> of tests/fuzz/fuzz_<name>.cpp. The clang build lives in
# build-fuzz/ (QV_FUZZ_BUILD overrides it); the inputs the fuzzer finds go
# to build-fuzz/corpus-NAME/, crashing inputs to build-fuzz/findings-NAME/.
# Copy an input worth keeping into tests/fuzz/corpus/NAME/ so that the
# regression run of the test suite replays it. Exit status 0 when the run
# found nothing.
set -euo pipefail
if [[ $# -lt 1 ]]; then
    echo "usage: $0 NAME [MINUTES]" >&2
    exit 2
fi
name=$1
minutes=${2:-10}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${QV_FUZZ_BUILD:-$root/build-fuzz}
if [[ ! -f $root/tests/fuzz/fuzz_$name.cpp ]]; then
    echo "no harness tests/fuzz/fuzz_$name.cpp" >&2
    exit 2
fi

launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DQV_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$build" -j"${QV_FUZZ_JOBS:-2}" --target "fuzz_$name"

corpus=$build/corpus-$name
findings=$build/findings-$name
mkdir -p "$corpus" "$findings"
seeds=$root/tests/fuzz/corpus/$name
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$findings"
exec "$build/tests/fuzz/fuzz_$name" -max_total_time=$((minutes * 60)) -timeout=20 \
    -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" \
    "$corpus" "$seeds"
