#!/usr/bin/env bash
# Installs what is missing, builds into build/ with the tests and the benchmarks, and runs every
# test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# The tests, and the benchmarks, which a plain build leaves out, so that they keep building.
scripts/build.sh -DBUILD_TESTING=ON -DSONDRIX_BENCH=ON
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$(nproc)"
