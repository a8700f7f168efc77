#!/bin/bash
# Instruction counts of the window's costs, which unlike times do not depend on the machine's
# load: runs the editor benchmarks under callgrind, collecting only their timed parts, and
# prints Ir per refresh tick and Ir for each opening of the window (constructor, then showing
# it up to the first paint; the first opening in the process comes first).
#
#   bash bench/EditorCallgrind.sh [build-folder] [display] [benchmark-filter] [benchmark options...]
#
# Defaults: build :63 editor. Further options go to the benchmark program, for example
# --benchmark_repetitions=3 to see later openings after the first one. With PROFILE_DIR set,
# the profiles are kept there for callgrind_annotate. Starts Xvfb on the display unless a server already answers there.
set -euo pipefail

build=${1:-build}
display=${2:-:63}
filter=${3:-editor}
shift $(( $# < 3 ? $# : 3 ))
program="$build/bench/PitchRoverBenchmarks"
[ -x "$program" ] || { echo "build $program first" >&2; exit 1; }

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

DISPLAY="$display" valgrind --tool=callgrind --collect-atstart=no --dump-instr=no \
    --callgrind-out-file="$scratch/profile.%p" "$program" --benchmark_filter="$filter" "$@" > "$scratch/benchmark.txt" 2> "$scratch/valgrind.txt"

[ -n "${PROFILE_DIR:-}" ] && mkdir -p "$PROFILE_DIR" && cp "$scratch"/profile.* "$PROFILE_DIR"/

# Each dump names what it covers in its "desc: Trigger: Client Request:" line.
for dump in $(ls "$scratch"/profile.* | sort -V); do
    label=$(sed -n 's/^desc: Trigger: Client Request: //p' "$dump")
    ir=$(sed -n 's/^summary: //p' "$dump")
    [ -n "$label" ] && [ -n "$ir" ] || continue

    case "$label" in
        *" ticks="*)
            ticks=${label##* ticks=}
            awk -v l="${label% ticks=*}" -v ir="$ir" -v n="$ticks" 'BEGIN { printf "%-32s %12.0f Ir per tick (%d ticks)\n", l, ir / n, n }' ;;
        *)
            printf "%-32s %12d Ir\n" "$label" "$ir" ;;
    esac
done
