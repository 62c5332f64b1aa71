# Fails unless the dynamic symbol table of MODULE defines exactly the symbols of EXPORTS.
#   cmake -DNM=<nm> -DMODULE=<module.so> -DEXPORTS=<name,name,...> -P KvCheckExports.cmake
execute_process(COMMAND ${NM} -D --defined-only ${MODULE}
                OUTPUT_VARIABLE listing ERROR_VARIABLE failure RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${MODULE}: ${failure}")
endif()

string(REPLACE "," ";" expected "${EXPORTS}")
string(REPLACE "\n" ";" lines "${listing}")
set(defined)
foreach(line IN LISTS lines)
  # "<address> <kind> <name>[@version]"; a lowercase kind other than u, v and w is local: the
  # version script's "local: *" can leave such symbols in the table, but nobody can bind to them.
  if(line MATCHES "^[0-9a-fA-F]* *[A-Zuvw] ([^@ ]+)")
    list(APPEND defined ${CMAKE_MATCH_1})
  endif()
endforeach()

set(unexpected ${defined})
list(REMOVE_ITEM unexpected ${expected})
set(missing ${expected})
list(REMOVE_ITEM missing ${defined})
if(unexpected OR missing)
  message(FATAL_ERROR "${MODULE}\n  exports it should not: ${unexpected}\n  missing exports: ${missing}")
endif()
message(STATUS "${MODULE} exports exactly: ${expected}")
