#!/usr/bin/env bash
# Builds every fuzz target with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer, the
# libraries instrumented too) and runs each for the given seconds, up to <jobs> at a time, then
# prints per target the executions, coverage and findings.
#   tests/fuzz/run_all.sh [seconds per target, default 60] [jobs, default all cores]
# Inputs the fuzzers add go to build-fuzz/corpus/<target>, findings to build-fuzz/findings/<target>;
# keep a finding by copying it into tests/fuzz/corpus/<target> once it is mended.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
seconds=${1:-60}
jobs=${2:-$(nproc)}
build="$root/build-fuzz"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
      -DKV_SANITIZE=address,undefined -DKV_BUILD_FUZZERS=ON -DKV_BUILD_BENCHMARKS=OFF >/dev/null
targets=$(sed -n 's/^kv_add_fuzz_target(\([a-z_]*\) .*/\1/p' "$root/tests/fuzz/CMakeLists.txt")
# shellcheck disable=SC2046
cmake --build "$build" -j "$jobs" --target $(printf 'fuzz_%s ' $targets)

# Logs, preferences and presets the targets write stay in a folder of their own, in memory where
# the machine has a memory file system: preset import syncs its files to disk at every input.
if home=$(mktemp -d /dev/shm/kv-fuzz-home.XXXXXX 2>/dev/null); then
    trap 'rm -rf "$home"' EXIT
else
    home="$build/home"
fi
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_STATE_HOME="$home/.state"
export XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
mkdir -p "$HOME"

run_one() {
    local target=$1 corpus=${1//_/-}
    local work="$build/corpus/$corpus" findings="$build/findings/$corpus"
    mkdir -p "$work" "$findings"
    "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -print_final_stats=1 -artifact_prefix="$findings/" "$work" "$root/tests/fuzz/corpus/$corpus" \
        >"$build/fuzz_$target.log" 2>&1 || true
}
export -f run_one
export build root seconds
printf '%s\n' $targets | xargs -P "$jobs" -I{} bash -c 'run_one {}'

status=0
printf '%-20s %14s %8s %8s %9s %s\n' target executions seconds cov features findings
for target in $targets; do
    log="$build/fuzz_$target.log"
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    time=$(awk -v n="${executions:-0}" -v r="${rate:-0}" 'BEGIN { if (r > 0) printf "%d", n / r }')
    coverage=$( (grep -o 'cov: [0-9]*' "$log" || true) | tail -1 | cut -d' ' -f2)
    features=$( (grep -o 'ft: [0-9]*' "$log" || true) | tail -1 | cut -d' ' -f2)
    found=$(find "$build/findings/${target//_/-}" -type f | wc -l)
    printf '%-20s %14s %8s %8s %9s %s\n' "$target" "${executions:-?}" "${time:-$seconds}" \
        "${coverage:-?}" "${features:-?}" "$found"
    if [ "$found" -gt 0 ] || ! grep -q '^stat::number_of_executed_units' "$log"; then
        status=1
        grep -m3 -E 'ERROR|SUMMARY|runtime error' "$log" | sed 's/^/    /' || true
    fi
done
exit $status
