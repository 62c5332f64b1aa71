# kv_add_test(<name> SOURCES <files...> [LIBS <targets...>] [SANITIZE] [THREADS] [GUI])
# Every test binary runs with HOME and every XDG_* folder inside a fresh temporary folder (see
# tests/support). SANITIZE marks tests of parsers and threads, which the address and
# undefined-behaviour sanitizer build runs; THREADS marks tests that race threads against each
# other, which the thread sanitizer build runs.
set_property(GLOBAL PROPERTY KV_SANITIZE_TEST_TARGETS "")
set_property(GLOBAL PROPERTY KV_THREAD_TEST_TARGETS "")

function(kv_add_test name)
  cmake_parse_arguments(ARG "SANITIZE;THREADS;GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kv_test_support ${ARG_LIBS})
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
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT 600)
endfunction()

# The targets that build only what the sanitizer runs need.
function(kv_add_sanitize_target)
  get_property(targets GLOBAL PROPERTY KV_SANITIZE_TEST_TARGETS)
  add_custom_target(sanitize_tests DEPENDS ${targets})
  get_property(targets GLOBAL PROPERTY KV_THREAD_TEST_TARGETS)
  add_custom_target(thread_tests DEPENDS ${targets})
endfunction()
