#!/usr/bin/env bash
# Installs what is missing, builds Pitch Rover with its tests and benchmarks, and runs every
# test: the unit tests, the checks in real plug-in hosts, pluginval, the Debian package and a
# bounded fuzzing run.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${PITCHROVER_BUILD_DIR:-$root/build}"
jobs=$(nproc)

bash "$root/tools/install-packages.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j"$jobs"

# GUI tests and the Standalone app need a display; without one, start a virtual one.
if [[ -z "${DISPLAY:-}" ]]; then
    display=:$((90 + RANDOM % 400))
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
    xvfb_pid=$!
    trap 'kill "$xvfb_pid" 2> /dev/null || true' EXIT
    export DISPLAY=$display

    for _ in $(seq 50); do
        xdpyinfo > /dev/null 2>&1 && break
        sleep 0.1
    done
fi

ctest --test-dir "$build" --output-on-failure -j"$jobs"

# Tracktion's pluginval on the VST3 and the LV2, where a build of it sits beside the repository.
bash "$root/tools/pluginval.sh" "$build"

# The Debian package: built, installed, found by hosts where Debian keeps plug-ins, removed.
bash "$root/tools/package-test.sh" "$build"

if [[ -x "$root/tools/fuzz-state.sh" ]]; then
    bash "$root/tools/fuzz-state.sh" "$root/build-fuzz" "${PITCHROVER_FUZZ_SECONDS:-60}"
fi

if [[ -x "$root/tools/tsan-stress.sh" ]]; then
    bash "$root/tools/tsan-stress.sh" "$root/build-tsan" "${PITCHROVER_TSAN_SECONDS:-15}"
fi
