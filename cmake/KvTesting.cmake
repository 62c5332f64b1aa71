# kv_add_test(<name> SOURCES <files...> [LIBS <targets...>] [SANITIZE] [THREADS] [GUI])
# Every test binary runs with HOME and every XDG_* folder inside a fresh temporary folder (see
# tests/support). SANITIZE marks tests of parsers and threads, which the address and
# undefined-behaviour sanitizer build runs; THREADS marks tests that race threads against each
# other, which the thread sanitizer build runs. GUI marks programs that show windows on an X
# server: where none answers they report themselves skipped (ctest's skip status), unless
# KV_REQUIRE_DISPLAY asks for one (tests/support/DisplayGuard.cpp).
#
# Every test program is built the same cheaper way, so that continuous integration on two cores
# stays well within its time as tests are added:
# - GoogleTest and GoogleMock are parsed once per build tree: each test program reuses the
#   precompiled header of kv_test_pch, which needs the same code-model options everywhere: every
#   test program is position-independent code as Qt asks of its users (-fPIC, not -fPIE).
# - In the optimised build the test programs themselves are compiled without optimisation (they
#   run once; the sanitizer build runs them so too); the libraries they test keep their own.
set_property(GLOBAL PROPERTY KV_SANITIZE_TEST_TARGETS "")
set_property(GLOBAL PROPERTY KV_THREAD_TEST_TARGETS "")

function(_kv_test_program_options target)
  target_link_libraries(${target} PRIVATE kv_test_support)
  target_compile_options(${target} PRIVATE -fPIC $<$<CONFIG:Release>:-O0>)
endfunction()

# The program that owns the shared precompiled header; its main comes from kv_test_support.
function(_kv_test_pch_target)
  if(TARGET kv_test_pch)
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/kv_test_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Holds the precompiled header of the test programs.\n")
  add_executable(kv_test_pch ${source})
  _kv_test_program_options(kv_test_pch)
  target_precompile_headers(kv_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
endfunction()

function(kv_add_test name)
  cmake_parse_arguments(ARG "SANITIZE;THREADS;GUI" "" "SOURCES;LIBS" ${ARGN})
  _kv_test_pch_target()
  add_executable(${name} ${ARG_SOURCES})
  _kv_test_program_options(${name})
  target_precompile_headers(${name} REUSE_FROM kv_test_pch)
  # The header is C++: C sources (which check that headers compile as C) go without it.
  foreach(source IN LISTS ARG_SOURCES)
    if(source MATCHES "\\.c$")
      set_source_files_properties(${source} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set(labels "")
  if(ARG_SANITIZE)
    list(APPEND labels sanitize)
    set_property(GLOBAL APPEND PROPERTY KV_SANITIZE_TEST_TARGETS ${name})
  endif()
  if(ARG_THREADS)
    list(APPEND labels threads)
    set_property(GLOBAL APPEND PROPERTY KV_THREAD_TEST_TARGETS ${name})
  endif()
  if(ARG_GUI)
    list(APPEND labels gui)
    _kv_display_guard_target()
    target_link_libraries(${name} PRIVATE kv_test_display_guard)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  kv_test_skip_status(${name})
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT 600)
  if(ARG_GUI)
    # Windows of programs running at once on one X server would take each other's focus.
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK x-server)
  endif()
endfunction()

# The status with which the test main reports a program's tests skipped (tests/support/TestMain.h).
function(kv_test_skip_status test)
  set_tests_properties(${test} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()

function(_kv_display_guard_target)
  if(TARGET kv_test_display_guard)
    return()
  endif()
  add_library(kv_test_display_guard OBJECT ${PROJECT_SOURCE_DIR}/tests/support/DisplayGuard.cpp)
  _kv_test_program_options(kv_test_display_guard)
  target_precompile_headers(kv_test_display_guard REUSE_FROM kv_test_pch)
  target_link_libraries(kv_test_display_guard PRIVATE kvui)
endfunction()

# kv_add_test_objects(<name> SOURCES <files...> [LIBS <targets...>]): test sources compiled once,
# as test programs are, for several programs to link through $<TARGET_OBJECTS:<name>>.
function(kv_add_test_objects name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  _kv_test_pch_target()
  add_library(${name} OBJECT ${ARG_SOURCES})
  _kv_test_program_options(${name})
  target_precompile_headers(${name} REUSE_FROM kv_test_pch)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# The targets that build only what the sanitizer runs need.
function(kv_add_sanitize_target)
  get_property(targets GLOBAL PROPERTY KV_SANITIZE_TEST_TARGETS)
  add_custom_target(sanitize_tests DEPENDS ${targets})
  get_property(targets GLOBAL PROPERTY KV_THREAD_TEST_TARGETS)
  add_custom_target(thread_tests DEPENDS ${targets})
endfunction()
