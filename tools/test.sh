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

# Every program that opens windows (the tests, pluginval, the stress run) starts a private Xvfb
# of its own through tests/host/with-display.sh, so no display is needed here.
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
