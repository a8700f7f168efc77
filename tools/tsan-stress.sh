#!/usr/bin/env bash
# Builds EngineStress with ThreadSanitizer (clang) and runs it for a bounded time: the engine
# played from the audio thread, a real window on the message thread and a host thread at once.
#
#   tools/tsan-stress.sh [build-folder] [seconds]
#
# build-folder: default build-tsan; a relative path is taken from the repository's root.
# seconds:      default 15 (or $TSAN_STRESS_SECONDS).
#
# The window runs on a private Xvfb of its own. Exits non-zero on the first
# ThreadSanitizer report, or when a note is left sounding once every key is let go.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-build-tsan}"
[[ "$build" = /* ]] || build="$repo/$build"
seconds="${2:-${TSAN_STRESS_SECONDS:-15}}"

# The compiler is chosen when the folder is first configured; later runs keep it.
CC=clang CXX=clang++ cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPITCHROVER_BUILD_STRESS=ON -DPITCHROVER_BUILD_TESTS=OFF -DPITCHROVER_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target EngineStress -j 2

if symbolizer="$(command -v llvm-symbolizer || command -v llvm-symbolizer-14)"; then
    export TSAN_SYMBOLIZER_PATH="$symbolizer"
fi

export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:${TSAN_OPTIONS:-}"

# On a private X display of its own for the window, with a scratch home for the user settings.
echo "Stressing the engine from three threads under ThreadSanitizer for ${seconds} s"
sh "$repo/tests/host/with-display.sh" "$build/tests/stress/EngineStress" "$seconds"
