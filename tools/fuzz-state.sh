#!/usr/bin/env bash
# Builds StateFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer (clang) and fuzzes the
# plug-in's saved-state reader for a bounded time.
#
#   tools/fuzz-state.sh [build-folder] [seconds]
#
# build-folder: default build-fuzz; a relative path is taken from the repository's root.
# seconds:      default 60 (or $FUZZ_SECONDS).
#
# Exits non-zero on any crash, leak, timeout, out-of-memory or sanitizer report. The input that
# caused it is left in <build-folder>/fuzz-state/artifacts/; replay it with
#   <build-folder>/tests/fuzz/StateFuzzer <file>
# and, once fixed, keep it in tests/fuzz/corpus/ so that every later run replays it.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-build-fuzz}"
[[ "$build" = /* ]] || build="$repo/$build"
seconds="${2:-${FUZZ_SECONDS:-60}}"

# The compiler is chosen when the folder is first configured; later runs keep it.
CC=clang CXX=clang++ cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPITCHROVER_BUILD_FUZZERS=ON -DPITCHROVER_BUILD_TESTS=OFF -DPITCHROVER_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target StateFuzzer -j 2

fuzzer="$build/tests/fuzz/StateFuzzer"
work="$build/fuzz-state"
log="$work/fuzz.log"

# New inputs go into a corpus of the build folder's own; the seeds in the repository are only read.
rm -rf "$work/artifacts"
mkdir -p "$work/corpus" "$work/artifacts"

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

if symbolizer="$(command -v llvm-symbolizer || command -v llvm-symbolizer-14)"; then
    export ASAN_SYMBOLIZER_PATH="$symbolizer"
fi

echo "Fuzzing the saved-state reader for ${seconds} s (log: $log)"

status=0
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512 \
    -dict="$repo/tests/fuzz/state.dict" -artifact_prefix="$work/artifacts/" -print_final_stats=1 \
    "$work/corpus" "$repo/tests/fuzz/corpus" >"$log" 2>&1 || status=$?

tail -n 60 "$log"

# libFuzzer's exit status covers crashes, leaks, timeouts and out-of-memory; a sanitizer report
# or a left-behind input counts as a failure even if something let the run go on.
if [[ $status -ne 0 ]] \
    || grep -qE "ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:" "$log" \
    || [[ -n "$(ls -A "$work/artifacts")" ]]; then
    echo "fuzz-state: FAILED (exit status $status); inputs kept in $work/artifacts/" >&2
    ls -l "$work/artifacts" >&2
    exit 1
fi

echo "fuzz-state: passed, $(grep -o 'number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$') inputs run"
