# Configures the sources with BUILD_TESTING off, GoogleTest and Qt Test made
# unfindable, and fails unless that succeeds and leaves no test, bench or
# gallery target.
#   cmake -DSOURCE_DIR=<sources> -DBUILD_DIR=<empty folder> -DGENERATOR=<generator>
#         -P CheckWithoutTests.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${BUILD_DIR}")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${BUILD_DIR}" -G "${GENERATOR}"
  -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
  -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON
  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring without the tests failed (${result}): ${errors}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target help
  RESULT_VARIABLE result OUTPUT_VARIABLE targets ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "listing the targets failed (${result}): ${errors}")
endif()
if(NOT targets MATCHES "orvelo-velmor")
  message(FATAL_ERROR "the program's target is missing:\n${targets}")
endif()
string(REGEX MATCHALL "[^\n]*(test_|gtest|bench|gallery|probe_|removal_driver)[^\n]*" found "${targets}")
if(found)
  message(FATAL_ERROR "targets of the tests remain:\n${found}")
endif()
file(REMOVE_RECURSE "${BUILD_DIR}")
