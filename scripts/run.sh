#!/usr/bin/env bash
# Installs what is missing, builds into build/ and starts Sondrix.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
if [ ! -x build/sondrix ]; then
    echo "The program itself is not built yet: only the libraries and their tests exist so far."
    exit 0
fi
exec build/sondrix
