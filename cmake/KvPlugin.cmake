# kv_add_plugin(<Name> SOURCES <files...> DESCRIPTION <file.r> EXPORTS <symbols...>
#               IDENTIFIER <bundle id> [LIBS <targets...>] [RESOURCES <files or folders...>]
#               [OUTPUT_DIR <dir>])
#
# Builds the plug-in bundle <OUTPUT_DIR>/<Name>.plugin (OUTPUT_DIR defaults to
# ${CMAKE_BINARY_DIR}/plugins):
#   Contents/Info.plist                 identifier, executable, name, version, region "en"
#   Contents/Linux/<Name>.so            the module
#   Contents/Resources/Resources.kvrm   the resource map compiled by kvrez from DESCRIPTION
#   Contents/Resources/...              the RESOURCES, copied (a folder keeps its name)
#
# Every module keeps its own copy of the support library and exports EXPORTS only: hidden
# visibility, a version script that makes everything else local, and symbols bound inside the
# module. The exported functions must be declared with default visibility in the sources.
#
# The bundle folder is the target property KV_BUNDLE_DIR and the variable <Name>_BUNDLE_DIR.
# kv_add_plugin_export_test(<Name>) adds a test that the module exports nothing else.

set(_KV_PLUGIN_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

function(kv_add_plugin name)
  cmake_parse_arguments(ARG "" "DESCRIPTION;IDENTIFIER;OUTPUT_DIR" "SOURCES;EXPORTS;LIBS;RESOURCES"
                        ${ARGN})
  foreach(required SOURCES DESCRIPTION EXPORTS IDENTIFIER)
    if(NOT ARG_${required})
      message(FATAL_ERROR "kv_add_plugin(${name}): ${required} is required")
    endif()
  endforeach()
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kv_add_plugin(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR ${CMAKE_BINARY_DIR}/plugins)
  endif()
  set(bundle ${ARG_OUTPUT_DIR}/${name}.plugin)

  _kv_plugin_module(${name} "${bundle}" "${ARG_SOURCES}" "${ARG_EXPORTS}" "${ARG_LIBS}")
  set(files)
  _kv_plugin_info_plist(${name} "${bundle}" "${ARG_IDENTIFIER}" files)
  _kv_plugin_resource_map("${bundle}" "${ARG_DESCRIPTION}" files)
  kv_bundle_resources("${bundle}" "${ARG_RESOURCES}" files)
  add_custom_target(${name}_bundle_files DEPENDS ${files})
  add_dependencies(${name} ${name}_bundle_files)

  set_target_properties(${name} PROPERTIES KV_BUNDLE_DIR ${bundle} KV_EXPORTS "${ARG_EXPORTS}")
  set(${name}_BUNDLE_DIR ${bundle} PARENT_SCOPE)
endfunction()

# A test that fails when the plug-in's module exports anything but its EXPORTS.
function(kv_add_plugin_export_test name)
  get_target_property(exports ${name} KV_EXPORTS)
  list(JOIN exports "," exports)
  add_test(NAME ${name}_exports
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DMODULE=$<TARGET_FILE:${name}> -DEXPORTS=${exports}
            -P ${_KV_PLUGIN_CMAKE_DIR}/KvCheckExports.cmake)
endfunction()

function(_kv_plugin_module name bundle sources exports libs)
  add_library(${name} MODULE ${sources})
  # A generator expression keeps multi-configuration generators from adding a folder per
  # configuration: the module must sit in Contents/Linux.
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY "${bundle}/Contents/Linux$<0:>"
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  # The support library goes into the module itself, so it must be position-independent.
  set_property(TARGET lumakshared PROPERTY POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(${name} PRIVATE lumakshared kvplatform ${libs})

  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}.exports)
  list(JOIN exports ";\n    " globals)
  file(CONFIGURE OUTPUT ${script}
       CONTENT "{\n  global:\n    ${globals};\n  local:\n    *;\n};\n")
  target_link_options(${name} PRIVATE
    "LINKER:--version-script=${script}"
    "LINKER:-Bsymbolic")
  # Clang leaves the sanitizer runtime out of shared objects, so their references stay open.
  if(NOT (KV_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
    target_link_options(${name} PRIVATE "LINKER:--no-undefined")
  endif()
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()

function(_kv_xml_escape text out)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(_kv_plugin_info_plist name bundle identifier filesVar)
  _kv_xml_escape("${identifier}" identifier)
  _kv_xml_escape("${name}" name)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${name}.Info.plist)
  file(CONFIGURE OUTPUT ${generated} @ONLY CONTENT [=[<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>CFBundleDevelopmentRegion</key>
	<string>en</string>
	<key>CFBundleExecutable</key>
	<string>@name@</string>
	<key>CFBundleIdentifier</key>
	<string>@identifier@</string>
	<key>CFBundleName</key>
	<string>@name@</string>
	<key>CFBundleVersion</key>
	<string>@PROJECT_VERSION@</string>
</dict>
</plist>
]=])
  set(output ${bundle}/Contents/Info.plist)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${generated} ${output}
    DEPENDS ${generated}
    COMMENT "Info.plist of ${name}.plugin"
    VERBATIM)
  set(${filesVar} ${${filesVar}} ${output} PARENT_SCOPE)
endfunction()

function(_kv_plugin_resource_map bundle description filesVar)
  get_filename_component(description ${description} ABSOLUTE)
  set(output ${bundle}/Contents/Resources/Resources.kvrm)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${bundle}/Contents/Resources
    COMMAND kvrez ${description} ${output}
    DEPENDS kvrez ${description}
    COMMENT "Resource map of ${bundle}"
    VERBATIM)
  set(${filesVar} ${${filesVar}} ${output} PARENT_SCOPE)
endfunction()

# kv_bundle_copy(<source> <output> <filesVar>): copies a file to a place in a bundle whenever it
# changes, and appends the output to the list named by filesVar.
function(kv_bundle_copy source output filesVar)
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${output}
    DEPENDS ${source}
    VERBATIM)
  set(${filesVar} ${${filesVar}} ${output} PARENT_SCOPE)
endfunction()

# kv_bundle_resources(<bundle> <resources> <filesVar>): a file is copied into Contents/Resources;
# a folder is copied there with everything in it.
function(kv_bundle_resources bundle resources filesVar)
  set(outputs)
  foreach(item IN LISTS resources)
    get_filename_component(item ${item} ABSOLUTE)
    get_filename_component(itemName ${item} NAME)
    if(IS_DIRECTORY ${item})
      file(GLOB_RECURSE inside RELATIVE ${item} CONFIGURE_DEPENDS ${item}/*)
      list(TRANSFORM inside PREPEND "${item}/" OUTPUT_VARIABLE sources)
      list(TRANSFORM inside PREPEND "${itemName}/" OUTPUT_VARIABLE destinations)
    else()
      set(sources ${item})
      set(destinations ${itemName})
    endif()
    foreach(source destination IN ZIP_LISTS sources destinations)
      kv_bundle_copy(${source} ${bundle}/Contents/Resources/${destination} outputs)
    endforeach()
  endforeach()
  set(${filesVar} ${${filesVar}} ${outputs} PARENT_SCOPE)
endfunction()
