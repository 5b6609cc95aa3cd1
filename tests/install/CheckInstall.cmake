# Installs the build into a fresh prefix and fails unless exactly the
# program, its menu entry and its icon land where a desktop looks for them,
# the entry and the icon named after the application's id.
#   cmake -DBUILD_DIR=<build> -DPREFIX=<empty folder> -DID=<application id>
#         -DBINDIR=<bin> -DDATADIR=<share> -DEXECUTABLE=<program> -P CheckInstall.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result}): ${errors}")
endif()

set(entry "${DATADIR}/applications/${ID}.desktop")
set(expected "${BINDIR}/${EXECUTABLE}" "${entry}" "${DATADIR}/icons/hicolor/scalable/apps/${ID}.svg")
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed:\n  ${installed}\nexpected:\n  ${expected}")
endif()

# The menu starts the installed program and shows the installed icon.
file(STRINGS "${PREFIX}/${entry}" lines)
foreach(wanted "Exec=${EXECUTABLE}" "Icon=${ID}")
  if(NOT wanted IN_LIST lines)
    message(FATAL_ERROR "${entry} lacks the line ${wanted}")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
