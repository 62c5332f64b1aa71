#!/usr/bin/env bash
# Runs the layering check on a small tree with known faults, and on a build folder whose libraries
# define one global name twice in a program.
# Usage: check_layers_test.sh <check-layers.sh> <fixture tree> <C compiler>
set -euo pipefail
script=$1 tree=$2 cc=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# An archive at <path> in the build folder, of one object compiled from <C source>.
library() {
  mkdir -p "$work/build/$(dirname "$1")"
  echo "$2" > "$work/source.c"
  "$cc" -c "$work/source.c" -o "$work/source.o"
  ar rcs "$work/build/$1" "$work/source.o"
}
# gShared twice in the program; the library linked alone and the test support may define it too,
# and weak definitions may repeat.
library one/libone.a 'int gShared = 1; __attribute__((weak)) int gWeak = 2;'
library two/libtwo.a 'int gShared = 3; __attribute__((weak)) int gWeak = 4;'
library alone/libalone.a 'int gShared = 5;'
library tests/libsupport.a 'int gShared = 6;'
cat > "$work/build/build.ninja" <<EOF
build bin/program: CXX_EXECUTABLE_LINKER__program main.o
  LINK_LIBRARIES = $work/build/one/libone.a  two/libtwo.a  tests/libsupport.a
build bin/tool: CXX_EXECUTABLE_LINKER__tool main.o
  LINK_LIBRARIES = alone/libalone.a
EOF
mkdir "$work/clean" "$work/nobuild"
echo 'project(Clean)' > "$work/clean/CMakeLists.txt"

# Each fault reported once: links up or beside (through variables, a function's arguments and
# aliases too), link words that name nothing known, include folders up, beside or of another
# target, and Qt's window modules and headers outside the window layer (in every kind of source).
tree_report='layering: aperture/app/CMakeLists.txt: app includes conduit/include (conduit, beside it)
layering: aperture/app/CMakeLists.txt: app links browser (conduit, beside it)
layering: conduit/CMakeLists.txt: browser links editing (editor, beside it)
layering: dialog/ui/CMakeLists.txt: canvas links windows (dialog)
layering: engine/CMakeLists.txt: blurs includes $<TARGET_PROPERTY:windows,INTERFACE_INCLUDE_DIRECTORIES> (another target'"'"'s include folders)
layering: engine/CMakeLists.txt: blurs includes dialog/include (dialog)
layering: engine/CMakeLists.txt: blurs includes tests/support (tests)
layering: engine/CMakeLists.txt: blurs links $<BUILD_INTERFACE:windows> (unresolved)
layering: engine/CMakeLists.txt: blurs links ${nowhere} (unresolved)
layering: engine/CMakeLists.txt: blurs links kv::nothing (unresolved)
layering: engine/CMakeLists.txt: blurs links kv::windows (dialog)
layering: engine/CMakeLists.txt: blurs links windows (dialog)
layering: engine/CMakeLists.txt: effects links windows (dialog)
layering: extras/CMakeLists.txt: extras stands on no floor of the table
layering: hostbridge/CMakeLists.txt: Probe links effects (engine)
layering: hostbridge/CMakeLists.txt: Probe links windows (dialog)
layering: platform/CMakeLists.txt: base links effects (engine)
qt: dialog/CMakeLists.txt:5: QWidget (Qt Widgets)
qt: dialog/src/View.cpp:2: QImage (Qt GUI)
qt: engine/CMakeLists.txt: blurs links Qt6::Gui (Qt GUI)
qt: engine/CMakeLists.txt: blurs links Qt6::OpenGLWidgets (Qt OpenGLWidgets)
qt: engine/CMakeLists.txt: blurs links Qt6::Widgets (Qt Widgets)
qt: engine/src/Blurs.inl:2: QWidget (Qt Widgets)
qt: engine/src/Shading.hh:3: QPainter (Qt GUI)'

failures=0
# <case> <expected status> <expected output, "-" for any> <arguments...>
check() {
  local name=$1 status=$2 expected=$3 actual=0 output
  shift 3
  output=$("$script" "$@" 2>&1) || actual=$?
  if [ "$actual" != "$status" ] || { [ "$expected" != - ] && [ "$output" != "$expected" ]; }; then
    echo "FAIL $name: status $actual (expected $status)"
    diff <(echo "$expected") <(echo "$output") || true
    failures=$((failures + 1))
  fi
}

check "no arguments"        2 -
check "three arguments"     2 - "$tree" "$work/build" extra
check "no tree"             2 - "$work/missing"
check "no Ninja build"      2 - "$tree" "$work/nobuild"
check "clean tree"          0 "check-layers: clean" "$work/clean"
check "faulty tree"         1 "$tree_report
check-layers: 24 violations" "$tree"
check "tree and its build"  1 "$tree_report
duplicate: gShared in one/libone.a two/libtwo.a
check-layers: 25 violations" "$tree" "$work/build"
[ "$failures" -eq 0 ]
