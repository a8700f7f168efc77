#!/usr/bin/env bash
# Runs Tracktion's pluginval at strictness 10 against the built VST3 and LV2: opening, state,
# fuzzed parameters, bus layouts, audio at several rates and block sizes, threading, and the
# editor opened and closed while audio runs.
#
#   tools/pluginval.sh [build-folder]
#
# build-folder: default build; a relative path is taken from the repository's root.
# The validator is $PITCHROVER_PLUGINVAL, else ../shared/tools/pluginval/pluginval beside the
# repository (or beside the main checkout of a worktree); without one this says so and passes.
# A format passes when pluginval exits with 0 and reports no failed test (a line starting with
# "!!!"). Each run is cut off after $PITCHROVER_PLUGINVAL_MINUTES minutes (default 15); a run
# takes about 15 s. Logs go to <build-folder>/pluginval/.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-build}"
[[ "$build" = /* ]] || build="$repo/$build"
minutes="${PITCHROVER_PLUGINVAL_MINUTES:-15}"

# Beside the repository, or for a git worktree beside its main checkout.
pluginval="${PITCHROVER_PLUGINVAL:-}"
if [[ -z "$pluginval" ]]; then
    pluginval="$repo/../shared/tools/pluginval/pluginval"
    if [[ ! -x "$pluginval" ]] && common=$(git -C "$repo" rev-parse --path-format=absolute --git-common-dir 2> /dev/null); then
        pluginval="$(dirname "$common")/../shared/tools/pluginval/pluginval"
    fi
fi

if [[ ! -x "$pluginval" ]]; then
    echo "pluginval: no validator at $pluginval; skipping (set PITCHROVER_PLUGINVAL to run it)"
    exit 0
fi

# The artefacts sit in a folder named after the build type (Release for tools/test.sh).
artefacts=$(find "$build/PitchRover_artefacts" -mindepth 1 -maxdepth 1 -type d -exec test -d "{}/VST3" \; -print -quit 2> /dev/null || true)
vst3="$artefacts/VST3/Pitch Rover.vst3"
lv2="$artefacts/LV2/Pitch Rover.lv2"
uri="https://larkfield-audio.com/plugins/pitch-rover"

for bundle in "$vst3" "$lv2"; do
    if [[ ! -d "$bundle" ]]; then
        echo "pluginval: $bundle is missing; build the plug-in first"
        exit 1
    fi
done

logs="$build/pluginval"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A scratch home: pluginval and the plug-in write their settings there, and pluginval finds
# LV2 plug-ins through ~/.lv2, which then holds this build's bundle and nothing else.
export HOME="$scratch/home"
mkdir -p "$HOME/.lv2" "$logs"
ln -s "$lv2" "$HOME/.lv2/"

# One fixed seed keeps a failure reproducible; set PITCHROVER_PLUGINVAL_SEED to explore others.
seed="${PITCHROVER_PLUGINVAL_SEED:-0x5052}"

validate() {
    local name=$1 target=$2
    local log="$logs/$name.log"
    local started=$SECONDS status=0

    echo "pluginval: validating the $name at strictness 10 (seed $seed)"
    # On a private X display of its own, for the editor tests, with the home made above.
    timeout --kill-after=30 "${minutes}m" \
        sh "$repo/tests/host/with-display.sh" env HOME="$HOME" \
        "$pluginval" --strictness-level 10 --random-seed "$seed" --timeout-ms 120000 \
        --validate "$target" > "$log" 2>&1 || status=$?

    local failures
    failures=$(grep -c '^!!!' "$log" || true)
    echo "pluginval: $name finished in $((SECONDS - started)) s with exit status $status and $failures failed tests"

    if [[ $status -ne 0 || $failures -ne 0 ]]; then
        grep -B 20 -A 5 '^!!!' "$log" || tail -n 60 "$log"
        echo "pluginval: the $name FAILED; the whole log is $log"
        return 1
    fi
}

result=0
validate VST3 "$vst3" || result=1

# pluginval finds an LV2 by its URI in ~/.lv2, /usr/lib/lv2 and /usr/local/lib/lv2, so a copy
# installed system-wide could be the one it validates.
installed=$(ls -d /usr/lib/lv2/*.lv2/ /usr/local/lib/lv2/*.lv2/ 2> /dev/null | while read -r bundle; do
                grep -ls "<$uri>" "$bundle"manifest.ttl > /dev/null && echo "$bundle"
            done || true)

if [[ -n "$installed" ]]; then
    echo "pluginval: skipping the LV2: another copy is installed in $installed; remove it to validate this build"
else
    validate LV2 "$uri" || result=1
fi

exit $result
