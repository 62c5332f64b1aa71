#!/usr/bin/env bash
# Runs every on-screen test program (ctest's label gui) where no display answers: ctest must
# count each as skipped, and as failed when the run requires a display (KV_REQUIRE_DISPLAY).
# Usage: display_guard_test.sh <ctest> <build folder>
set -euo pipefail
ctest=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The build's tests, seen from a folder of their own: ctest writes its logs there, not into the
# build folder of the ctest that runs this test.
echo "subdirs(\"$build\")" > "$work/CTestTestfile.cmake"

on_screen=(-L '^gui$')
total=$(cd "$work" && "$ctest" -N "${on_screen[@]}" | sed -n 's/^Total Tests: //p')

# "<test> <result>" for each on-screen test, as ctest reports it without a display.
results() {
  (cd "$work" &&
     env -u DISPLAY -u WAYLAND_DISPLAY -u KV_REQUIRE_DISPLAY "$@" "$ctest" "${on_screen[@]}" 2>&1 || true) |
    sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) [ .*]*\([A-Z][a-z]*\).*/\1 \2/p'
}

failures=0
# <case> <expected result> <environment...>
check() {
  local name=$1 expected=$2 report wrong
  shift 2
  report=$(results "$@")
  wrong=$(echo "$report" | awk -v expected="$expected" '$2 != expected')
  if [ -n "$wrong" ] || [ "$(echo "$report" | grep -c .)" != "$total" ] || [ "$total" = 0 ]; then
    echo "FAIL $name: all $total on-screen tests should be ${expected}; ctest reported:"
    echo "$report"
    failures=$((failures + 1))
  fi
}

check "no display"                 Skipped
check "no display, one required"   Failed KV_REQUIRE_DISPLAY=1
[ "$failures" -eq 0 ]
