#!/usr/bin/env bash
# Checks the tree's floors (scripts/layers/floors.txt): a folder links only targets of its own
# floor or the floors below it, or of a folder beside it that the floors allow, and its include
# folders point nowhere else; every link word names something known; Qt's window modules are linked
# and its window headers included only in the window layer; and (given a Ninja build folder) no
# global name is defined by two static libraries that one module links.
# Prints every violation and a summary; exits 0 when clean, 1 on violations, 2 on bad arguments.
set -euo pipefail
shopt -s inherit_errexit

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/layers
# Where Qt's window headers may be included and its window modules linked.
window_folders="dialog/ui tests bench"
window_modules="QtGui QtWidgets QtOpenGL QtOpenGLWidgets QtPrintSupport"
# Every C and C++ source and header, by the endings compilers take them by.
source_names=(-name '*.c' -o -name '*.cc' -o -name '*.cp' -o -name '*.cpp' -o -name '*.cxx'
              -o -name '*.c++' -o -name '*.C' -o -name '*.h' -o -name '*.hh' -o -name '*.hp'
              -o -name '*.hpp' -o -name '*.hxx' -o -name '*.h++' -o -name '*.H' -o -name '*.inl'
              -o -name '*.ipp' -o -name '*.tpp' -o -name '*.tcc' -o -name '*.ixx' -o -name '*.cppm'
              -o -name '*.m' -o -name '*.mm')

usage() {
  echo "usage: $0 <source-root> [<build-dir>]${1:+ ($1)}" >&2
  exit 2
}

# The tree's files below the given folders, relative to the root, with the build folders inside
# the tree and hidden folders left out. Arguments: folders to leave out too, then "--", then
# find's name tests.
tree_files() {
  local prune=(-name '.*')
  while [ "$1" != "--" ]; do prune+=(-o -path "./$1"); shift; done
  shift
  while read -r build_dir; do prune+=(-o -path "$build_dir"); done < <(
    find . -mindepth 1 -name '.*' -prune -o -name CMakeCache.txt -printf '%h\n')
  find . -mindepth 1 \( "${prune[@]}" \) -prune -o -type f \( "$@" \) -printf '%P\n' | LC_ALL=C sort
}

floor_rules() {
  tree_files -- -name CMakeLists.txt -o -name '*.cmake' |
    xargs -r -d '\n' awk -f "$here/cmake_commands.awk" |
    awk -v root="$root" -f "$here/cmake_facts.awk" |
    awk -v window_folders="$window_folders" -v window_modules="$window_modules" \
        -f "$here/floor_rules.awk" -f "$here/qt_label.awk" "$here/floors.txt" -
}

qt_include_folder() {
  local folder
  folder=$(pkg-config --variable=includedir Qt6Gui 2>/dev/null || qmake6 -query QT_INSTALL_HEADERS 2>/dev/null || true)
  [ -d "$folder/QtGui" ] || { echo "check-layers: Qt's headers are not installed" >&2; exit 2; }
  echo "$folder"
}

include_rule() {
  local index=$work/window-headers module
  for module in $window_modules; do
    if [ -d "$qt_headers/$module" ]; then find "$qt_headers/$module" ! -type d -printf "$module %P\n"; fi
  done > "$index"
  tree_files $window_folders -- "${source_names[@]}" -o -name CMakeLists.txt -o -name '*.cmake' |
    xargs -r -d '\n' awk -f "$here/qt_includes.awk" -f "$here/qt_label.awk" "$index"
}

duplicate_globals() {
  local symbols=$work/symbols lib
  # Test and benchmark support is linked into tests and benchmarks only.
  find . -name '*.a' -printf '%P\n' | awk '!/^(tests|_deps)\/|(gtest|gmock|benchmark)[^\/]*\.a$/' |
    LC_ALL=C sort | while read -r lib; do
      nm --defined-only -g "$lib" | awk -v lib="$lib" 'NF == 3 && $2 ~ /^[TDBR]$/ { print lib, $3 }'
    done > "$symbols"
  awk -v build="$PWD" -f "$here/duplicates.awk" "$symbols" build.ninja | c++filt
}

# By file, then by line number.
in_order() {
  LC_ALL=C sort -u | LC_ALL=C sort -s -t: -k1,1 -k2,2 -k3,3n
}

[ $# -ge 1 ] && [ $# -le 2 ] || usage
[ -f "$1/CMakeLists.txt" ] || usage "$1 holds no CMakeLists.txt"
[ $# -lt 2 ] || [ -f "$2/build.ninja" ] || usage "$2 is no Ninja build folder"
root=$(cd "$1" && pwd)
build=${2:+$(cd "$2" && pwd)}
qt_headers=$(qt_include_folder)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

report=$(
  cd "$root"
  { floor_rules; include_rule; } | in_order
  if [ -n "$build" ]; then (cd "$build" && duplicate_globals) | in_order; fi
)
if [ -z "$report" ]; then
  echo "check-layers: clean"
  exit 0
fi
echo "$report"
echo "check-layers: $(echo "$report" | wc -l) violations"
exit 1
