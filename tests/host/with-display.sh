#!/bin/sh
# Runs a command the way every test that opens windows needs it: on a private Xvfb server of its
# own, which only clients holding its cookie may join, with a scratch home and temp folder so the
# plug-ins' user settings never touch the user's own. Nothing is left behind, whatever way the
# command ends: the server goes with this script, even when it is killed outright.
#
# A display of one's own matters even when DISPLAY is set: tests that move the pointer would race
# each other on a shared display, and a server another test started and then ended would take
# every client with it ("X connection broken").
#
# Usage: with-display.sh <command> [arguments...]
set -u

tmp=${TMPDIR:-/tmp}

# Scratch folders of runs that were killed outright (SIGKILL runs no trap) are swept here: each
# name carries the process id of the script that made it, and only folders of this exact form
# whose script no longer runs are removed.
for stale in "$tmp"/pitch-rover-display.*.*; do
    [ -d "$stale" ] || continue
    owner=${stale#"$tmp"/pitch-rover-display.}
    owner=${owner%%.*}

    case $owner in
        '' | *[!0-9]*) continue ;;
    esac

    kill -0 "$owner" 2> /dev/null || rm -rf "$stale"
done

scratch=$(mktemp -d "$tmp/pitch-rover-display.$$.XXXXXX") || exit 1
xvfb=
child=

cleanup() {
    if [ -n "$child" ]; then
        kill "$child" 2> /dev/null
        wait "$child" 2> /dev/null
    fi

    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2> /dev/null
        wait "$xvfb" 2> /dev/null
    fi

    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# A cookie for any display number (address family "wild"), since the server picks its number
# only as it starts.
XAUTHORITY=$scratch/Xauthority
export XAUTHORITY
printf 'ffff 0000  0000  0012 4d49542d4d414749432d434f4f4b49452d31 0010 %s\n' "$(mcookie)" \
    | xauth -q -f "$XAUTHORITY" nmerge - 2> /dev/null

# Xvfb picks a free display number itself and writes it to fd 3 once it accepts clients; it is
# killed when this script dies, however it dies.
setpriv --pdeathsig KILL Xvfb -displayfd 3 -auth "$XAUTHORITY" -screen 0 1920x1200x24 -nolisten tcp \
    3> "$scratch/display" > "$scratch/xvfb.log" 2>&1 &
xvfb=$!

tries=0
while [ ! -s "$scratch/display" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 300 ] || ! kill -0 "$xvfb" 2> /dev/null; then
        echo "FAIL: Xvfb did not start"
        cat "$scratch/xvfb.log"
        exit 1
    fi
    sleep 0.05
done

DISPLAY=:$(head -n 1 "$scratch/display")
PITCHROVER_PRIVATE_DISPLAY=$DISPLAY
export DISPLAY PITCHROVER_PRIVATE_DISPLAY

HOME=$scratch/home
TMPDIR=$scratch/tmp
mkdir -p "$HOME" "$TMPDIR"
export HOME TMPDIR

# The command runs as a child rather than in this shell's place, so the cleanup above still runs
# after it; it is also killed with this script.
setpriv --pdeathsig KILL "$@" &
child=$!
wait "$child"
status=$?
child=
exit "$status"
