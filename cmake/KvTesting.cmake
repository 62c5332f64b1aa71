# kv_add_test(<name> SOURCES <files...> [LIBS <targets...>] [SANITIZE] [GUI])
# Every test binary runs with HOME and every XDG_* folder inside a fresh temporary folder (see
# tests/support). SANITIZE marks tests of parsers and threads, which the sanitizer build runs.
set_property(GLOBAL PROPERTY KV_SANITIZE_TEST_TARGETS "")

function(kv_add_test name)
  cmake_parse_arguments(ARG "SANITIZE;GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kv_test_support ${ARG_LIBS})
  set(labels "")
  if(ARG_SANITIZE)
    list(APPEND labels sanitize)
    set_property(GLOBAL APPEND PROPERTY KV_SANITIZE_TEST_TARGETS ${name})
  endif()
  if(ARG_GUI)
    list(APPEND labels gui)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT 600)
endfunction()

# The target that builds only what the sanitizer run needs.
function(kv_add_sanitize_target)
  get_property(targets GLOBAL PROPERTY KV_SANITIZE_TEST_TARGETS)
  add_custom_target(sanitize_tests DEPENDS ${targets})
endfunction()
