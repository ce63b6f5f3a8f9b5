#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and runs
# the whole test suite there: a memory error, a leak or undefined behaviour fails the run. -O1
# keeps the build short; the benchmarks, and the tests of the Debian package, are left out.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/cmake-args.sh
cmake -S . -B build-asan "${sondrix_cmake_args[@]}" -DSONDRIX_SANITIZE=address,undefined -DBUILD_TESTING=ON \
    -DSONDRIX_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DCMAKE_CXX_FLAGS="-fno-sanitize-recover=undefined"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
cmake --build build-asan -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
# Every frame costs several times more under the sanitizers, so the soak runs a shorter stream.
export SONDRIX_SOAK_FRAMES=${SONDRIX_SOAK_FRAMES:-30000}
# The Debian package is checked in the plain build (scripts/test.sh), not in this one.
ctest --test-dir build-asan --output-on-failure -j"$(nproc)" -LE '^package$'
