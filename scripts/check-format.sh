#!/usr/bin/env bash
# Fails, naming the files, when a committed C++ file differs from what clang-format makes of it
# with the committed .clang-format. scripts/format.sh puts them right.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "format: every C++ file follows .clang-format"
