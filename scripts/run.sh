#!/usr/bin/env bash
# Installs what is missing, builds Sondrix into build/ and starts it, its settings in run/.
#
# usage: scripts/run.sh [--device PATH] [--no-build] [--scenario FILE]
#
# Sondrix keeps its settings in run/ at the top of the repository (run/Sondrix.ini, run/ports/),
# so that build/ can go without them. Unless run/ports/comN is already yours, Sondrix talks to a
# virtual null-modem: a socat pair with run/ports/comN (Sondrix's end) and run/ports/hostN (the
# host's end), N being ComPort in run/Sondrix.ini. --device PATH makes run/ports/comN a link to
# that device (a USB adapter, say) instead, while Sondrix runs; a comN of yours is left alone.
# Without a display Sondrix runs headless and prints its status lines; Ctrl+C stops it and its
# settings are saved. --no-build skips installing and building and starts what build/ holds.
# --scenario FILE loads a scenario and starts it (examples/scenarios/fill-tank1.json, say).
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
        --scenario)
            [ $# -ge 2 ] || { echo "run.sh: --scenario needs a file (see --help)" >&2; exit 64; }
            start_options+=(--scenario "$(realpath -s -- "$2")")
            shift 2
            ;;
        -h | --help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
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

mkdir -p run
# Settings from the days when they lived in build/, carried over once so that none are lost.
if [ -f build/Sondrix.ini ] && [ ! -e run/Sondrix.ini ]; then
    cp -p build/Sondrix.ini run/Sondrix.ini
    echo "Settings now live in run/: build/Sondrix.ini copied to run/Sondrix.ini."
    echo "Calibration tables named without a path are looked for in run/ now."
    if [ -d build/ports ]; then
        echo "Ports are run/ports/comN now; build/ports is no longer used."
    fi
fi
exec bash scripts/start.sh "${start_options[@]}" --settings run build
