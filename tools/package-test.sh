#!/usr/bin/env bash
# Builds the Debian package, installs it as a user would, checks that hosts find the installed
# plug-ins and app where Debian keeps them, and removes it again.
#
#   tools/package-test.sh [build-folder]
#
# build-folder: default build, already built (tools/test.sh does that); a relative path is
# taken from the repository's root. Installing needs root or password-less sudo; without
# either this says so and passes. It also stands aside when a pitch-rover package or a copy of
# the plug-ins is already installed, rather than replace or remove someone's install.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-build}"
[[ "$build" = /* ]] || build="$repo/$build"

uri="https://larkfield-audio.com/plugins/pitch-rover"
vst3="/usr/lib/vst3/Pitch Rover.vst3"
lv2="/usr/lib/lv2/Pitch Rover.lv2"
app=/usr/bin/pitch-rover
desktop=/usr/share/applications/pitch-rover.desktop
icon=/usr/share/icons/hicolor/scalable/apps/pitch-rover.svg

say() { echo "package test: $*"; }

if [[ $(id -u) -eq 0 ]]; then
    as_root=()
elif command -v sudo > /dev/null && sudo -n true 2> /dev/null; then
    as_root=(sudo -n)
else
    say "SKIPPED: installing a package needs root or password-less sudo"
    exit 0
fi

# One package test at a time on a shared machine.
exec 9> "${TMPDIR:-/tmp}/pitch-rover-package-test.lock"
flock 9

if dpkg-query -W -f '${Status}' pitch-rover 2> /dev/null | grep -q ' installed$'; then
    say "SKIPPED: a pitch-rover package is already installed here; remove it to run this test"
    exit 0
fi

for path in "$vst3" "$lv2" "$app"; do
    if [[ -e "$path" ]]; then
        say "SKIPPED: $path already exists outside any package; remove it to run this test"
        exit 0
    fi
done

say "building the package"
(cd "$build" && cpack -G DEB > cpack.log 2>&1) || { cat "$build/cpack.log"; exit 1; }
deb=$(ls -t "$build"/pitch-rover_*_"$(dpkg --print-architecture)".deb | head -n 1)
say "built $(basename "$deb")"
dpkg-deb --field "$deb" Package Version Architecture Depends

scratch=$(mktemp -d)
installed=0

cleanup() {
    if [[ $installed -eq 1 ]]; then
        "${as_root[@]}" dpkg --purge pitch-rover > /dev/null 2>&1 || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

say "installing"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$deb" > "$scratch/install.log" 2>&1 \
    || { cat "$scratch/install.log"; exit 1; }
installed=1
dpkg-query -L pitch-rover | sort > "$scratch/files"

failed=0
check() {
    local what=$1
    shift
    if "$@" > "$scratch/check.log" 2>&1; then
        say "ok: $what"
    else
        say "FAILED: $what"
        cat "$scratch/check.log"
        failed=1
    fi
}

check "the VST3 bundle is in /usr/lib/vst3" test -f "$vst3/Contents/$(uname -m)-linux/Pitch Rover.so"
check "the LV2 bundle is in /usr/lib/lv2" test -f "$lv2/manifest.ttl"
check "the app is /usr/bin/pitch-rover" test -x "$app"
check "the icon is installed" test -f "$icon"
if command -v desktop-file-validate > /dev/null; then
    check "the desktop entry is valid" desktop-file-validate "$desktop"
else
    check "the desktop entry is installed" test -f "$desktop"
fi

# lilv searches ~/.lv2, /usr/local/lib/lv2 and /usr/lib/lv2, as LV2 hosts do; the scratch home
# keeps a user's own bundles out of it.
lv2_finds_it() {
    local output
    output=$(HOME="$scratch" lv2info "$uri") || return 1
    printf '%s\n' "$output" | grep -E 'Bundle:|Name:'
    printf '%s\n' "$output" | grep -q 'Bundle:.*/usr/lib/lv2/Pitch%20Rover.lv2/'
}
check "lilv finds $uri in /usr/lib/lv2" lv2_finds_it

host_tests="$build/tests/host"
runner=(sh "$repo/tests/host/with-display.sh")
vst3_tests=$(find "$host_tests/PitchRoverVst3HostTests_artefacts" -type f -name PitchRoverVst3HostTests 2> /dev/null | head -n 1)

for program in "$vst3_tests" "$host_tests/PitchRoverLv2HostTests"; do
    if [[ ! -x "$program" ]]; then
        say "FAILED: the host tests are not built (${program:-PitchRoverVst3HostTests}); build the whole project first"
        exit 1
    fi
done

check "the VST3 host tests pass on the installed bundle" \
    env PITCHROVER_VST3_BUNDLE="$vst3" "${runner[@]}" "$vst3_tests"
check "the LV2 host tests pass on the installed bundle" \
    env PITCHROVER_LV2_BUNDLE="$lv2" "${runner[@]}" "$host_tests/PitchRoverLv2HostTests"
# Every library the binaries link, and the X libraries JUCE opens itself when a window first
# appears, comes from a package the package depends on.
depends_cover_libraries() {
    local depends binary library owner missing=0
    depends=" $(dpkg-query -W -f '${Depends}' pitch-rover | sed 's/([^)]*)//g; s/[,|]/ /g') "

    for library in $(for binary in "$app" "$vst3/Contents/$(uname -m)-linux/Pitch Rover.so" "$lv2/libPitch Rover.so"; do
                         objdump -p "$binary" | awk '$1 == "NEEDED" { print $2 }'
                     done | sort -u) \
                   libX11.so.6 libXext.so.6 libXcursor.so.1 libXinerama.so.1 libXrandr.so.2 libXrender.so.1; do
        owner=$(dpkg -S "*/$library" 2> /dev/null | grep "^[^:]*:$(dpkg --print-architecture): " | head -n 1 | cut -d: -f1)

        if [[ -z "$owner" ]]; then
            echo "$library: no installed package holds it"
            missing=1
        elif [[ "$depends" != *" $owner "* ]]; then
            echo "$library comes from $owner, which is not among the dependencies"
            missing=1
        fi
    done

    return $missing
}
check "the dependencies cover every library the app and plug-ins load" depends_cover_libraries

say "removing"
"${as_root[@]}" dpkg --purge pitch-rover > "$scratch/remove.log" 2>&1 || { cat "$scratch/remove.log"; failed=1; }
installed=0

left=()
while IFS= read -r path; do
    # Folders the package shares with others (/usr/lib/lv2, /usr/bin, ...) stay.
    if [[ -f "$path" || -L "$path" ]] || [[ -d "$path" && "$path" == *"Pitch Rover"* ]]; then
        left+=("$path")
    fi
done < "$scratch/files"

check "removing leaves none of its files" test ${#left[@]} -eq 0
[[ ${#left[@]} -eq 0 ]] || printf '  left behind: %s\n' "${left[@]}"
check "dpkg no longer lists it" sh -c "! dpkg-query -W -f '\${Status}' pitch-rover 2> /dev/null | grep -q ' installed$'"

if [[ $failed -ne 0 ]]; then
    say "FAILED"
    exit 1
fi

say "passed"
