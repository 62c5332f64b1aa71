#!/usr/bin/env bash
# Builds everything and runs every test, then runs the tests of parsers and threads again in a
# sanitizer build (AddressSanitizer and UndefinedBehaviorSanitizer), and the tests that race
# threads in a ThreadSanitizer build.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)

"$root/scripts/setup.sh"

# One X server for the whole run, so that parallel GUI tests never race for a display. Without
# -noreset the server resets whenever its last client leaves and refuses the next one meanwhile.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "$display_file"' EXIT
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
[ -s "$display_file" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$display_file")"
# Here the on-screen tests must run: without their display they fail instead of skipping.
export KV_REQUIRE_DISPLAY=1

"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

# Line tables are enough for the sanitizers' reports and keep these builds quick.
cmake -S "$root" -B "$root/build-sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" -DCMAKE_C_FLAGS_DEBUG="-O0 -g1" \
      -DKV_SANITIZE=address,undefined -DKV_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$root/build-sanitize" --target sanitize_tests
ctest --test-dir "$root/build-sanitize" -L sanitize --output-on-failure -j "$jobs"

cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" \
      -DKV_SANITIZE=thread -DKV_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$root/build-tsan" --target thread_tests
ctest --test-dir "$root/build-tsan" -L threads --output-on-failure -j "$jobs"
