#!/usr/bin/env bash
# Installs what is missing, builds Sondrix into build/ and starts it.
#
# usage: scripts/run.sh [--device PATH] [--no-build]
#
# Unless build/ports/comN is already yours, Sondrix talks to a virtual null-modem: a socat pair
# with build/ports/comN (Sondrix's end) and build/ports/hostN (the host's end), N being ComPort
# in build/Sondrix.ini. --device PATH makes build/ports/comN a link to that device (a USB
# adapter, say) instead, while Sondrix runs; a comN of yours is left alone. Without a display
# Sondrix runs offscreen; Ctrl+C stops it and its settings are saved.
# --no-build skips installing and building and starts what build/ holds.
# scripts/start.sh does the starting; its --help tells the rest.
set -euo pipefail

build=1
start_options=()
while [ $# -gt 0 ]; do
    case "$1" in
        --device)
            [ $# -ge 2 ] || { echo "run.sh: --device needs a path (see --help)" >&2; exit 64; }
            # Made absolute here, where a relative path means what the caller meant.
            start_options+=(--device "$(realpath -s -- "$2")")
            shift 2
            ;;
        --no-build) build=0; shift ;;
        -h | --help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "run.sh: unknown option $1 (see --help)" >&2; exit 64 ;;
    esac
done
cd "$(dirname "$0")/.."

if [ "$build" = 1 ]; then
    bash scripts/deps.sh
    # The program and the host tool only; scripts/test.sh builds the tests.
    cmake -S . -B build
    cmake --build build -j"$(nproc)" --target sondrix sondrix-host
fi
exec bash scripts/start.sh "${start_options[@]}" build
