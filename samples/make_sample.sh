#!/usr/bin/env bash
# Remakes samples/astronaut.jpg from the astronaut photograph of Debian's package python3-skimage
# (apt-get install python3-skimage), with tools/kvsample from the given build folder.
#   samples/make_sample.sh [build folder, default build]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
photograph=/usr/lib/python3/dist-packages/skimage/data/astronaut.png
if ! version=$(dpkg-query -W -f='${Version}' python3-skimage 2>/dev/null) || [ ! -f "$photograph" ]; then
    echo "make_sample.sh: $photograph is missing: apt-get install python3-skimage" >&2
    exit 1
fi
cmake --build "$build" --target kvsample
"$build/tools/kvsample" "$photograph" "$root/samples/astronaut.jpg" "python3-skimage $version" \
    "skimage/data/astronaut.png"
echo "$root/samples/astronaut.jpg"
