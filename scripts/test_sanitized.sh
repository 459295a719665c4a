#!/usr/bin/env bash
# The test suite once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ (part of the README's test
# command). Any report of either sanitizer fails the test that caused it.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-asan -G Ninja -DQV_SANITIZE=ON -DQV_BUILD_BENCH=OFF "${launcher[@]}"
cmake --build build-asan
# Qt and fontconfig keep caches until exit that the leak checker would report.
# Strict string checks stay off: the X keyboard library hands strndup buffers
# without a terminating zero, which the check reports as an overflow in the
# smoke test on the real display.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir build-asan --output-on-failure -j2
