#!/usr/bin/env bash
# Installs what is missing, builds Pitch Rover, puts the VST3 and LV2 where Linux hosts look
# for them (~/.vst3 and ~/.lv2) and starts the Standalone app.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${PITCHROVER_BUILD_DIR:-$root/build}"

bash "$root/tools/install-packages.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target PitchRover_VST3 PitchRover_LV2 PitchRover_Standalone -j"$(nproc)"

artefacts="$build/PitchRover_artefacts/Release"

mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Pitch Rover.vst3" "$HOME/.lv2/Pitch Rover.lv2"
cp -R "$artefacts/VST3/Pitch Rover.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Pitch Rover.lv2" "$HOME/.lv2/"

echo "Installed $HOME/.vst3/Pitch Rover.vst3"
echo "Installed $HOME/.lv2/Pitch Rover.lv2"

if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
    echo "No display: not starting the Standalone app ($artefacts/Standalone/Pitch Rover)."
    exit 0
fi

echo "Starting the Standalone app"
exec "$artefacts/Standalone/Pitch Rover"
