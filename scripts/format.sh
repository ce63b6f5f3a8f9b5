#!/usr/bin/env bash
# Formats every committed C++ file with the committed .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i
