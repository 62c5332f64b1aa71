#!/usr/bin/env bash
# Builds everything and runs kvinfo, which shows where the effect keeps its shared files and lists
# the presets.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release
"$root/build/tools/kvinfo"
