#!/usr/bin/env bash
# Builds the serial link's tests with ThreadSanitizer into build-tsan/ and runs them: a race
# report, a deadlock (test time-out) or a leaked descriptor fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
# ThreadSanitizer of older compilers dies on kernels with more address-space randomisation
# than it expects; the tests (also run at build time to list them) go without it.
norandom=()
if command -v setarch > /dev/null && setarch "$(uname -m)" -R true 2> /dev/null; then
    norandom=(setarch "$(uname -m)" -R)
fi
source scripts/cmake-args.sh
cmake -S . -B build-tsan "${sondrix_cmake_args[@]}" -DSONDRIX_SANITIZE=thread -DBUILD_TESTING=ON
"${norandom[@]}" cmake --build build-tsan -j"$(nproc)" --target serial_tests serial_alloc_tests
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
"${norandom[@]}" ctest --test-dir build-tsan -L serial --output-on-failure
