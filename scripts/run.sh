#!/usr/bin/env bash
# Installs what is missing, builds into build/ and starts Sondrix.
#
# Unless build/ports/comN is already yours, Sondrix talks to a virtual null-modem: a socat pair
# with build/ports/comN (Sondrix's end) and build/ports/hostN (the host's end), N being ComPort
# from build/Sondrix.ini. With --device PATH, build/ports/comN becomes a link to that device
# (a USB adapter, say) instead. With no display, Sondrix runs offscreen; Ctrl+C stops it and
# its settings are saved.
set -euo pipefail
cd "$(dirname "$0")/.."

device=""
while [ $# -gt 0 ]; do
    case "$1" in
        --device) device=${2:?--device needs a path}; shift 2 ;;
        -h|--help) sed -n '2,9p' "$0"; exit 0 ;;
        *) echo "run.sh: unknown option $1 (see --help)" >&2; exit 64 ;;
    esac
done

scripts/deps.sh
scripts/build.sh

# The port that Sondrix opens, read the way it reads it: the low 8 bits of a positive
# ComPort, 1 when that is 0, missing or not a number.
port=$(awk -F= '
    /^[ \t]*\[/ { sect = tolower($0); gsub(/[ \t\[\]]/, "", sect); next }
    sect == "comconfig" && tolower($1) ~ /^[ \t]*comport[ \t]*$/ && !done {
        v = $2; gsub(/[ \t\r]/, "", v); print v; done = 1 }' build/Sondrix.ini 2>/dev/null || true)
if [[ "$port" =~ ^[0-9]+$ ]] && [ "$port" -gt 0 ]; then port=$(( port % 256 )); else port=0; fi
[ "$port" -eq 0 ] && port=1

mkdir -p build/ports
com=build/ports/com$port
host=build/ports/host$port
socat_pid=""
cleanup() { [ -n "$socat_pid" ] && kill "$socat_pid" 2>/dev/null || true; }
trap cleanup EXIT

if [ -n "$device" ]; then
    ln -sfn "$(realpath "$device")" "$com"
    echo "Sondrix uses $device as COM$port ($com)."
elif [ -e "$com" ] && [ ! -L "$host" ]; then
    echo "Sondrix uses your own $com as COM$port."
else
    # A link left behind by an earlier pair that did not end cleanly is replaced.
    rm -f "$com" "$host"
    socat "pty,raw,echo=0,link=$com" "pty,raw,echo=0,link=$host" &
    socat_pid=$!
    for _ in $(seq 50); do [ -e "$com" ] && [ -e "$host" ] && break; sleep 0.1; done
    if [ ! -e "$com" ]; then echo "run.sh: socat did not make $com" >&2; exit 1; fi
    echo "Virtual null-modem: Sondrix is on COM$port, the host's end is $PWD/$host"
    echo "Try:  build/sondrix-host $host status 0"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    export QT_QPA_PLATFORM=offscreen
    echo "No display: Sondrix runs without windows (offscreen). The host can still talk to it;"
    echo "Ctrl+C stops it, and its settings are saved."
fi

# Not exec: socat must be stopped once Sondrix has ended.
build/sondrix &
app_pid=$!
# Background children of a script ignore SIGINT, so Ctrl+C reaches Sondrix as SIGTERM.
trap 'kill -TERM "$app_pid" 2>/dev/null || true' INT TERM HUP
while kill -0 "$app_pid" 2>/dev/null; do wait "$app_pid" || true; done
