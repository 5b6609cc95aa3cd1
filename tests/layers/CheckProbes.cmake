# Compiles each probe: "builds" ones must compile, "fails" ones must fail on
# their own include (any other error would prove nothing). Then reads the
# sources for the includes a build cannot refuse (LayerSources.cmake).
#   cmake -DBUILD_DIR=<build folder> -DPROBES=<name|verdict|header;...>
#         -DSOURCE_DIR=<sources> -DFOLDERS=a,b -DLOW=c,d -DROOTS=... -DWIDGET_HEADERS=<file>
#         -P CheckProbes.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/LayerSources.cmake")
orvelo_scan_arguments(faults)

foreach(probe IN LISTS PROBES)
  string(REPLACE "|" ";" fields "${probe}")
  list(GET fields 0 name)
  list(GET fields 1 verdict)
  list(GET fields 2 header)
  execute_process(COMMAND ${CMAKE_COMMAND} --build "${BUILD_DIR}" --target ${name}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REGEX REPLACE "^[<\"](.*)[>\"]$" "\\1" path "${header}")
  set(fault "")
  if(verdict STREQUAL "builds" AND NOT result EQUAL 0)
    set(fault "${name}: ${header} should build:\n${output}")
  elseif(verdict STREQUAL "fails" AND result EQUAL 0)
    set(fault "${name}: ${header} built but must not")
  elseif(verdict STREQUAL "fails" AND NOT output MATCHES "${path}: No such file or directory")
    set(fault "${name}: ${header} failed for another reason:\n${output}")
  endif()
  if(fault)
    list(APPEND faults "${fault}")
  else()
    message(STATUS "${name}: ${verdict}, as it should")
  endif()
endforeach()
if(faults)
  string(JOIN "\n" text ${faults})
  message(FATAL_ERROR "${text}")
endif()
