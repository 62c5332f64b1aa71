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
  # "<address> <kind> <name>[@version]"; the linker may leave local symbols (kinds b d r t) in
  # the dynamic table, which export nothing.
  if(line MATCHES "^[0-9a-fA-F]* *[A-Zuvwi] ([^@ ]+)")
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
