#!/bin/bash
# Idle CPU of the open window: runs bench/EditorIdleHost with Pitch Rover's window and with an
# empty window of the same size, each for a while with nothing playing, and reads each process's
# CPU time (utime + stime) from /proc over the same span. Prints % of one core for both, the
# difference, the X server's share beside them, and the load average.
#
#   bash bench/EditorIdleCpu.sh [build-folder] [display] [seconds] [width] [rounds]
#
# Defaults: build :62 10 800 3. Starts Xvfb on the display unless a server already answers there.
set -euo pipefail

build=${1:-build}
display=${2:-:62}
seconds=${3:-10}
width=${4:-800}
rounds=${5:-3}
settle=3

host="$build/bench/PitchRoverEditorIdleHost"
[ -x "$host" ] || { echo "build $host first (cmake --build $build --target PitchRoverEditorIdleHost)" >&2; exit 1; }

scratch=$(mktemp -d)
xvfb_pid=""

cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

if ! xdpyinfo -display "$display" > /dev/null 2>&1; then
    Xvfb "$display" -screen 0 1920x1200x24 -nolisten tcp > /dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        xdpyinfo -display "$display" > /dev/null 2>&1 && break
        sleep 0.1
    done
fi

clock_ticks=$(getconf CLK_TCK)

# utime + stime in clock ticks; the command name in field 2 may hold spaces, so count from ')'.
cpu_ticks() {
    [ -n "$1" ] && [ -r "/proc/$1/stat" ] || { echo 0; return; }
    sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

now() { date +%s.%N; }

# Prints "host% xvfb%" for one run of a mode.
measure() {
    local mode=$1
    HOME="$scratch" DISPLAY="$display" "$host" "$mode" "$width" $((settle + seconds + 5)) > /dev/null &
    local pid=$!
    sleep "$settle"

    local start host_start xvfb_start end host_end xvfb_end
    start=$(now); host_start=$(cpu_ticks "$pid"); xvfb_start=$(cpu_ticks "$xvfb_pid")
    sleep "$seconds"
    end=$(now); host_end=$(cpu_ticks "$pid"); xvfb_end=$(cpu_ticks "$xvfb_pid")

    kill "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true

    awk -v a="$host_start" -v b="$host_end" -v xa="$xvfb_start" -v xb="$xvfb_end" -v t0="$start" -v t1="$end" -v hz="$clock_ticks" \
        'BEGIN { span = (t1 - t0) * hz; printf "%.2f %.2f\n", 100 * (b - a) / span, 100 * (xb - xa) / span }'
}

echo "window ${width} px wide, ${seconds} s per run after ${settle} s to settle, ${rounds} rounds, display ${display}"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
[ -n "$xvfb_pid" ] || echo "(Xvfb not started here: its share is not measured)"

results=()
for round in $(seq "$rounds"); do
    for mode in empty editor; do
        read -r host_percent xvfb_percent < <(measure "$mode")
        printf "round %d  %-6s  %6.2f %% of a core  (X server %.2f %%)\n" "$round" "$mode" "$host_percent" "$xvfb_percent"
        results+=("$mode $host_percent $xvfb_percent")
    done
done

printf '%s\n' "${results[@]}" | awk '
    { sum[$1] += $2; x[$1] += $3; n[$1]++ }
    END {
        e = sum["empty"] / n["empty"]; w = sum["editor"] / n["editor"]
        printf "mean    empty   %6.2f %%   editor %6.2f %%   difference %+.2f %% of a core\n", e, w, w - e
        printf "X server        %6.2f %%          %6.2f %%\n", x["empty"] / n["empty"], x["editor"] / n["editor"]
    }'
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
