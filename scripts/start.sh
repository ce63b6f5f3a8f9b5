#!/usr/bin/env bash
# Starts the Sondrix of a program folder DIR (the folder that holds the program `sondrix`) on a
# serial line, with its settings (Sondrix.ini, ports/) in a settings folder SDIR, and stops what
# it started once Sondrix ends.
#
# usage: start.sh [--device PATH | --no-pair] [--settings SDIR] [--scenario FILE] DIR
#                                         start DIR/sondrix
#        start.sh --port-of [--settings SDIR] DIR
#            print the COM number that SDIR/Sondrix.ini selects, as DIR/sondrix reads it
#
# SDIR is DIR itself unless --settings names another folder (made if it is missing). Sondrix
# opens COM N, N being ComPort in SDIR/Sondrix.ini; while SDIR/ports exists, COM N is
# SDIR/ports/comN and nothing else. Unless SDIR/ports/comN is yours (a link you made, or a pair
# that still runs), a socat pair makes a virtual null-modem: SDIR/ports/comN is Sondrix's end,
# SDIR/ports/hostN the host's. --device PATH links SDIR/ports/comN to PATH (a USB adapter, say)
# instead, for this run: the link goes when Sondrix ends, and a SDIR/ports/comN of yours is
# neither replaced nor removed. --no-pair leaves the ports as they are. Sondrix runs in SDIR, so
# calibration tables named without a path are found there. Without a display (and without a
# QT_QPA_PLATFORM of yours) it runs headless, its status lines on stderr. Ctrl+C, SIGTERM and
# SIGHUP close it the way its close button does, so its settings are saved; socat stops with it.
# --scenario FILE has Sondrix load the scenario FILE and start it (sondrix --scenario).
set -euo pipefail

usage_error() {
    echo "start.sh: $1 (see --help)" >&2
    exit 64
}

# The COM number that SDIR's Sondrix.ini selects, as the program DIR/sondrix itself reads it:
# asked of the program, so that no second reader of the file has to be kept in step with it.
port_of() {
    "$1/sondrix" --dir "$2" --print-setting ComPort
}

device=""
scenario=""
mode=pair
dir=""
settings=""
port_only=0
while [ $# -gt 0 ]; do
    case "$1" in
        --device)
            [ $# -ge 2 ] || usage_error "--device needs a path"
            device=$2
            mode=device
            shift 2
            ;;
        --no-pair) mode=as-is; shift ;;
        --settings)
            [ $# -ge 2 ] || usage_error "--settings needs a folder"
            settings=$2
            shift 2
            ;;
        --port-of) port_only=1; shift ;;
        --scenario)
            [ $# -ge 2 ] || usage_error "--scenario needs a file"
            # Absolute: Sondrix runs in SDIR, where a relative name would mean another file.
            scenario=$(realpath -s -- "$2")
            shift 2
            ;;
        -h | --help) sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) usage_error "unknown option $1" ;;
        *)
            [ -z "$dir" ] || usage_error "one program folder only"
            dir=$1
            shift
            ;;
    esac
done
[ -n "$dir" ] || usage_error "the program folder is missing"
settings=${settings:-$dir}

[ -x "$dir/sondrix" ] || { echo "start.sh: there is no program $dir/sondrix" >&2; exit 69; }
if [ "$port_only" = 1 ]; then
    port_of "$dir" "$settings"
    exit 0
fi
mkdir -p -- "$settings"
dir=$(cd "$dir" && pwd)
settings=$(cd "$settings" && pwd)
port=$(port_of "$dir" "$settings")
ports=$settings/ports
com=$ports/com$port
host=$ports/host$port

socat_pid=""
made_ports=0
made_com=""
cleanup() {
    if [ -n "$socat_pid" ]; then
        kill "$socat_pid" 2> /dev/null || true
        # socat takes its links away as it ends; they must be gone when this script is.
        wait "$socat_pid" 2> /dev/null || true
    fi
    # A device link left behind would be taken for the user's own by the next run, and lead
    # nowhere once the device is gone. Whatever someone has put there since is theirs.
    if [ -n "$made_com" ] && [ "$(readlink -- "$com" 2> /dev/null)" = "$made_com" ]; then
        rm -f -- "$com"
    fi
    # An empty ports folder would hide /dev/ttyS* from the next run.
    if [ "$made_ports" = 1 ]; then rmdir "$ports" 2> /dev/null || true; fi
}
trap cleanup EXIT

if [ "$mode" != as-is ] && [ ! -d "$ports" ]; then
    mkdir -p "$ports"
    made_ports=1
fi

case "$mode" in
    device)
        [ -e "$device" ] || { echo "start.sh: there is no device $device" >&2; exit 69; }
        # Absolute, but not resolved: a /dev/serial/by-id name outlives a re-plug.
        target=$(realpath -s -- "$device")
        # What a pair left when it was killed outright: both links lead nowhere.
        if [ -L "$com" ] && [ ! -e "$com" ] && [ -L "$host" ] && [ ! -e "$host" ]; then
            rm -f -- "$com" "$host"
        fi
        if [ -L "$com" ] && [ "$(readlink -- "$com")" = "$target" ]; then
            echo "Sondrix uses your own $com, a link to $device, as COM$port."
        elif [ -e "$com" ] || [ -L "$com" ]; then
            # A link of the user's, or a pair that runs: neither is this script's to replace.
            echo "start.sh: $com is there already, and not from this script; remove it to" \
                "use --device, or start without --device to use it" >&2
            exit 69
        else
            ln -s -- "$target" "$com"
            made_com=$target
            # A host end left by an earlier pair would lead nowhere now.
            if [ -L "$host" ] && [ ! -e "$host" ]; then rm -f -- "$host"; fi
            echo "Sondrix uses $device as COM$port ($com)."
        fi
        ;;
    as-is)
        if [ -d "$ports" ]; then
            echo "Sondrix opens COM$port as $com."
        else
            echo "Sondrix opens COM$port as /dev/ttyS$((port - 1))."
        fi
        ;;
    pair)
        # A comN that leads somewhere is the user's own, or a pair that still runs; a link
        # that leads nowhere is the user's too, unless a hostN link beside it shows that it is
        # what a pair left when it was killed outright.
        if [ -e "$com" ] || { [ -L "$com" ] && [ ! -L "$host" ]; }; then
            [ -e "$com" ] || echo "start.sh: your $com leads nowhere; is the device there?" >&2
            echo "Sondrix uses your own $com as COM$port."
        else
            command -v socat > /dev/null ||
                { echo "start.sh: socat is missing (apt-get install socat)" >&2; exit 69; }
            rm -f "$com" "$host"
            socat "pty,raw,echo=0,link=$com" "pty,raw,echo=0,link=$host" &
            socat_pid=$!
            for _ in $(seq 100); do
                if [ -L "$com" ] && [ -L "$host" ]; then break; fi
                kill -0 "$socat_pid" 2> /dev/null || break
                sleep 0.05
            done
            if [ ! -L "$com" ] || [ ! -L "$host" ]; then
                echo "start.sh: socat did not make $com and $host" >&2
                exit 1
            fi
            tool=sondrix-host
            if [ -x "$dir/sondrix-host" ]; then tool=$dir/sondrix-host; fi
            echo "Virtual null-modem: Sondrix is on COM$port, the host's end is $host"
            echo "Try:  $tool $host status 0"
        fi
        ;;
esac

program=("$dir/sondrix" --dir "$settings")
if [ -n "$scenario" ]; then program+=(--scenario "$scenario"); fi
# A platform the user chose is theirs: offscreen windows, say, for screenshots.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    program+=(--headless)
    echo "No display: Sondrix runs headless; its status lines follow."
    echo "The host can still talk to it; Ctrl+C stops it, and its settings are saved."
elif [ "${QT_QPA_PLATFORM:-}" = offscreen ]; then
    echo "Sondrix runs offscreen (QT_QPA_PLATFORM=offscreen), without windows."
    echo "The host can still talk to it; Ctrl+C stops it, and its settings are saved."
fi

# Not exec: socat has to be stopped once Sondrix has ended.
(cd "$settings" && exec "${program[@]}") &
app_pid=$!
# Sondrix catches SIGINT itself; the forwarded SIGTERM covers a signal sent to this script alone.
trap 'kill -TERM "$app_pid" 2> /dev/null || true' INT TERM HUP
while kill -0 "$app_pid" 2> /dev/null; do
    wait "$app_pid" || true
done
# The shell keeps the status of a reaped child, whichever wait reaped it.
status=0
wait "$app_pid" || status=$?
exit "$status"
