#!/bin/sh
# Runs a command the way the host checks need it: on the X display in DISPLAY if there is one,
# otherwise on an Xvfb server of its own, and with a scratch home folder so the plug-ins' user
# settings never touch the user's own.
#
# Without this, JUCE would fall back to display :0 when DISPLAY is unset, and a test could be
# cut off by whichever X server happens to live there.
#
# Usage: with-display.sh <command> [arguments...]
set -u

scratch=$(mktemp -d)
xvfb=

cleanup() {
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2> /dev/null
        wait "$xvfb" 2> /dev/null
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
    # Xvfb picks a free display number itself and writes it to fd 3 once it accepts clients.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$scratch/display" > "$scratch/xvfb.log" 2>&1 &
    xvfb=$!

    tries=0
    while [ ! -s "$scratch/display" ]; do
        tries=$((tries + 1))
        if [ "$tries" -gt 100 ] || ! kill -0 "$xvfb" 2> /dev/null; then
            echo "FAIL: Xvfb did not start"
            cat "$scratch/xvfb.log"
            exit 1
        fi
        sleep 0.1
    done

    DISPLAY=:$(head -n 1 "$scratch/display")
    export DISPLAY
elif [ -z "${XAUTHORITY:-}" ] && [ -f "${HOME:-}/.Xauthority" ]; then
    XAUTHORITY=$HOME/.Xauthority
    export XAUTHORITY
fi

HOME=$scratch/home
mkdir -p "$HOME"
export HOME

"$@"
