#!/usr/bin/env bash
# Runs our blurs and the open peers on the same deterministic 6000 x 4000 RGB image in one run
# and prints each ratio ours / peer with the thread counts used. Not part of CI.
#
#   bench/compare_peers.sh            (all cores; KV_BENCH_THREADS=n pins the thread count)
#   bench/compare_peers.sh fullsize   (only the full-size render against gegl:focus-blur, then
#                                      kv2-edit against the gegl program on a JPEG file)
#
# Only the operations are timed: our programs and the GEGL program make the test image in memory
# (bench/TestImage.h) before they start their clocks. The last comparison, kv2-edit against the
# gegl program, times whole programs on the test image saved as a JPEG file instead. KV_BENCH_BUILD names the build folder
# (default build-bench, configured in Release); KV_BENCH_SKIP_BUILD=1 uses it as it is.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${KV_BENCH_BUILD:-$root/build-bench}
threads=${KV_BENCH_THREADS:-$(nproc)}
log=$build/compare_peers.log

install_peers() {
    local missing=()
    for package in "$@"; do
        dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

build_ours() {
    if [ "${KV_BENCH_SKIP_BUILD:-0}" != 1 ]; then
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_TESTS=OFF >/dev/null
        ninja -C "$build" "$@" >/dev/null
    fi
}

build_gegl_peer() {
    cc -O2 -I "$here" "$here/gegl_peer.c" $(pkg-config --cflags --libs gegl-0.4) -o "$build/gegl_peer"
}

# The seconds a program printed as its last field.
seconds_of() { awk '/seconds/ { print $NF }' | tail -n 1; }

run_gegl() {
    GEGL_SWAP=RAM GEGL_CACHE_SIZE=16384 "$build/gegl_peer" "$@" 2>>"$log" | seconds_of
}

report() { # name, our seconds, peer name, peer seconds, target ratio
    awk -v name="$1" -v ours="$2" -v peer="$3" -v theirs="$4" -v target="$5" -v threads="$threads" 'BEGIN {
        printf "%-34s ours %8.3f s  %-28s %8.3f s  ratio %5.2f (target <= %s)  threads %d/%d\n",
               name, ours, peer, theirs, ours / theirs, target, threads, threads }'
}

mkdir -p "$build"
: >"$log"
install_peers gegl libgegl-dev gmic time
build_ours bench_lensblur_image bench_blur_image bench_lensblur_layer bench_fullsize_render bench_edit_input kv2-edit
build_gegl_peer
echo "machine: $(nproc) processors, $(awk -F: '/model name/ { print $2; exit }' /proc/cpuinfo)"

# --- Full-size render: the Apply step's ReadImage of the whole image in place with the shipped
# preset "Lens Blur/Iris Blades" (lens blur wait, then every 256 x 256 tile drawn, read back and
# copied), against gegl:focus-blur blur-type=lens with the same blur radius and the same zone:
# centre (x, y), sharp out to `inner` and fully blurred from `outer` pixels along x. GEGL's
# focus-blur measures its zone in half image widths (radius = outer / (W / 2), focus = inner /
# outer), a circle scaled by 1 - aspect-ratio along y; ours follows the image's proportions, so
# aspect-ratio = 1 - (our y extent / our x extent).
full_size_render() {
    local line radius zone
    line=$("$build/bench/bench_fullsize_render" "$threads")
    echo "$line" | sed 's/^/  /'
    radius=$(echo "$line" | awk '/blur radius/ { for (i = 1; i < NF; ++i) if ($i == "radius") print $(i + 1) }')
    zone=$(echo "$line" | awk -v w=6000 -v h=4000 '/zone centre/ {
        gsub(/[(),]/, " "); split($0, f, " ")
        for (i = 1; i <= length(f); ++i) {
            if (f[i] == "centre") { cx = f[i + 1]; cy = f[i + 2] }
            if (f[i] == "to") { ix = f[i + 1]; iy = f[i + 3] }
            if (f[i] == "from") { ox = f[i + 1] }
        }
        printf "x=%.4f y=%.4f radius=%.4f focus=%.4f aspect-ratio=%.4f", cx / w, cy / h, ox / (w / 2), ix / ox, 1 - iy / ix
    }')
    echo "  gegl:focus-blur blur-type=lens shape=circle blur-radius=$radius $zone"
    # shellcheck disable=SC2086
    theirs=$(run_gegl gegl:focus-blur "$threads" blur-type=lens shape=circle blur-radius="$radius" $zone)
    report "Full-size render, Iris Blades" "$(echo "$line" | seconds_of)" "gegl:focus-blur lens" "$theirs" 1.0
    fullsize_radius=$radius
    fullsize_zone=$zone
}

# --- The whole program on a file: kv2-edit (load, the shipped preset "Lens Blur/Iris Blades", save)
# against the gegl program (load, gegl:focus-blur with the full-size render's radius and zone,
# save), both on the test image as a JPEG with a profile and Exif, XMP and IPTC, both saving at
# quality 92 (our writer's) and pinned to the same processors. One warm-up run each, then
# alternate runs; the least wall time of each and the largest peak memory (GNU time).
edit_runs=${KV_BENCH_EDIT_RUNS:-3}
timed() { # log, command... ; appends "seconds peak-KiB" to the log
    local log=$1
    shift
    /usr/bin/time -f "%e %M" -a -o "$log" taskset -c "0-$((threads - 1))" "$@" >>"$build/compare_peers.log" 2>&1
}
edit_against_gegl() {
    local folder=$build/edit_compare
    rm -rf "$folder"
    mkdir -p "$folder"
    "$build/bench/bench_edit_input" "$root/samples/astronaut.jpg" "$folder/in.jpg"
    cmake --install "$build" --prefix "$folder/stage" --component presets >/dev/null
    ours() {
        KESTROVANE_SHARE_DIR="$folder/stage/share" DISPLAY= WAYLAND_DISPLAY= timed "$1" \
            "$build/bin/kv2-edit" --preset "Lens Blur/Iris Blades" --overwrite -o "$folder/ours.jpg" "$folder/in.jpg"
    }
    theirs() {
        # shellcheck disable=SC2086
        GEGL_SWAP=RAM GEGL_THREADS=$threads timed "$1" gegl "$folder/in.jpg" -- \
            gegl:focus-blur blur-type=lens shape=circle blur-radius="$fullsize_radius" $fullsize_zone \
            gegl:jpg-save path="$folder/theirs.jpg" quality=92
    }
    ours "$folder/warmup"
    theirs "$folder/warmup"
    for _ in $(seq "$edit_runs"); do
        ours "$folder/ours.times"
        theirs "$folder/theirs.times"
    done
    awk -v threads="$threads" -v runs="$edit_runs" '
        FNR == 1 { file++ }
        { if (!(file in best) || $1 < best[file]) best[file] = $1; if ($2 > peak[file]) peak[file] = $2 }
        END {
            printf "%-34s ours %8.3f s  %-28s %8.3f s  ratio %5.2f (target <= 1.0)  threads %d/%d  least of %d\n",
                   "kv2-edit on a 6000 x 4000 JPEG", best[1], "gegl focus-blur lens", best[2], best[1] / best[2],
                   threads, threads, runs
            printf "%-34s ours %8.0f MiB (target <= 1024)  gegl %8.0f MiB\n", "  peak memory", peak[1] / 1024, peak[2] / 1024
        }' "$folder/ours.times" "$folder/theirs.times"
    rm -rf "$folder"
}
if [ "${1:-}" = fullsize ]; then
    full_size_render
    edit_against_gegl
    exit 0
fi

# --- Lens blur: ShapeBlur over the whole image, mask 255 everywhere, full-size radius 90 (the
# default blur amount 0.3 x 0.05 x 6000), against gegl:lens-blur at the same radius.
ours=$("$build/bench/bench_lensblur_image" 90 "$threads" | seconds_of)
theirs=$(run_gegl gegl:lens-blur "$threads" radius=90)
report "ShapeBlur radius 90" "$ours" "gegl:lens-blur radius=90" "$theirs" 1.0

# --- Lens-blur layer: the final render of level 0 with the factory defaults (one round bug,
# BlurAmount2 0.3, so radius 0.3 x 0.05 x 6000 = 90; half resolution, focus mask, boost 100 %)
# against the same gegl:lens-blur run; then 1, 2 and 8 workers, whose level hashes must agree.
hash_of() { awk '/hash/ { for (i = 1; i < NF; ++i) if ($i == "hash") print $(i + 1) }'; }
layer_line=$("$build/bench/bench_lensblur_layer" "$threads")
report "Lens-blur layer, factory defaults" "$(echo "$layer_line" | seconds_of)" "gegl:lens-blur radius=90" "$theirs" 0.5
layer_hashes=""
for workers in 1 2 8; do
    layer_line=$("$build/bench/bench_lensblur_layer" "$workers")
    printf "%-34s ours %8.3f s  workers %d  hash %s\n" "Lens-blur layer" \
        "$(echo "$layer_line" | seconds_of)" "$workers" "$(echo "$layer_line" | hash_of)"
    layer_hashes="$layer_hashes $(echo "$layer_line" | hash_of)"
done
if [ "$(echo "$layer_hashes" | tr ' ' '\n' | sed '/^$/d' | sort -u | wc -l)" = 1 ]; then
    echo "Lens-blur layer: 1, 2 and 8 workers give the same level"
else
    echo "Lens-blur layer: the levels of 1, 2 and 8 workers DIFFER:$layer_hashes"
fi

# --- Box and radial blurs.
# Box: the model's radius for a 6000-pixel side, round(6000 x 35 / 2000) = 105, against
# gegl:box-blur at the same radius and G'MIC's boxfilter of the same window (2 x 105 + 1).
# Radial: RadialBlur(0.05, 4 samples, centre) as the model calls it, against gegl:motion-blur-zoom
# and G'MIC's blur_radial with the same 5 % reach about the centre. G'MIC reads the test image
# from a file before its own tic; only tic..toc is counted.
run_gmic() {
    OMP_NUM_THREADS=$threads gmic "$build/test_image.ppm" tic "$@" toc rm 2>&1 |
        sed 's/\x1b\[[0-9;]*m//g' | awk '/Elapsed time/ { print $(NF - 1) }' | tail -n 1
}
"$build/bench/bench_blur_image" ppm "$build/test_image.ppm"

ours=$("$build/bench/bench_blur_image" box "$threads" 105 | seconds_of)
theirs=$(run_gegl gegl:box-blur "$threads" radius=105)
report "BoxBlur radius 105" "$ours" "gegl:box-blur radius=105" "$theirs" 0.2
theirs=$(run_gmic boxfilter 211)
report "BoxBlur radius 105" "$ours" "gmic boxfilter 211" "$theirs" -

ours=$("$build/bench/bench_blur_image" radial "$threads" | seconds_of)
theirs=$(run_gegl gegl:motion-blur-zoom "$threads" center-x=0.5 center-y=0.5 factor=0.05)
report "RadialBlur 0.05, 4 samples" "$ours" "gegl:motion-blur-zoom 0.05" "$theirs" 0.5
zoom_peer=$theirs
theirs=$(run_gmic blur_radial 5%,50%,50%)
report "RadialBlur 0.05, 4 samples" "$ours" "gmic blur_radial 5%" "$theirs" -

# --- Gaussian and fixed-point zoom blurs, which nothing calls yet. The binomial filter of radius r
# has the standard deviation sqrt(r / 2): radius 50 against gegl:gaussian-blur at 5. ZoomBlur
# (amount 0.05 in 4 steps about the centre, into a second buffer) against the same
# gegl:motion-blur-zoom run as above.
ours=$("$build/bench/bench_blur_image" gaussian "$threads" 50 | seconds_of)
theirs=$(run_gegl gegl:gaussian-blur "$threads" std-dev-x=5 std-dev-y=5)
report "GaussianBlur radius 50" "$ours" "gegl:gaussian-blur std-dev=5" "$theirs" -
ours=$("$build/bench/bench_blur_image" zoom "$threads" | seconds_of)
report "ZoomBlur 0.05, 4 steps" "$ours" "gegl:motion-blur-zoom 0.05" "$zoom_peer" -
rm -f "$build/test_image.ppm"

full_size_render
edit_against_gegl
