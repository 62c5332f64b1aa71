#!/usr/bin/env bash
# Builds everything and applies a shipped preset to the bundled sample photograph, without a
# display, as the photo application would through the edit plug-in; prints the output's path.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"

"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release
# The shipped presets into the build's stage, where the programs of the build tree find them.
cmake --install "$build" --prefix "$build/stage" --component presets >/dev/null
output="$build/astronaut-kestrovane.jpg"
DISPLAY= WAYLAND_DISPLAY= "$build/bin/kv2-edit" --preset "Lens Blur/Iris Blades" --overwrite -o "$output" \
    "$root/samples/astronaut.jpg"
echo "$output"
