#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as $BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
source scripts/cmake-args.sh
cmake -S . -B "$build_dir" "${sondrix_cmake_args[@]}" "$@"
cmake --build "$build_dir" -j"$(nproc)"
