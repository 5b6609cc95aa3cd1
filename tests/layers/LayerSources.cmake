# Reads the sources for includes the build alone would let through: a path
# that climbs with "..", a quoted include not named from the source root
# (resolved beside the including file, it skips the layers' include roots),
# and a widget header in any spelling below the interface layers (Qt's
# include root is on every layer's path, and the program links widgets).
#
# orvelo_scan_sources(<faults var> ROOT <dir> FOLDERS <dir>... LOW <dir>...
#                     ROOTS <name>... WIDGET_HEADERS <file>)
# FOLDERS are scanned for the first two rules, LOW for all three. ROOTS are
# the first path elements an include may start from. WIDGET_HEADERS lists the
# forbidden header names, one per line.
function(orvelo_scan_sources out)
  cmake_parse_arguments(S "" "ROOT;WIDGET_HEADERS" "FOLDERS;LOW;ROOTS" ${ARGN})
  file(STRINGS "${S_WIDGET_HEADERS}" widget_names)
  set(widget_modules QtWidgets QtCharts QtSvgWidgets QtOpenGLWidgets)
  set(faults)
  foreach(folder IN LISTS S_FOLDERS S_LOW)
    set(low FALSE)
    if(folder IN_LIST S_LOW)
      set(low TRUE)
    endif()
    file(GLOB_RECURSE files "${S_ROOT}/${folder}/*.h" "${S_ROOT}/${folder}/*.cpp")
    foreach(file IN LISTS files)
      file(RELATIVE_PATH name "${S_ROOT}" "${file}")
      file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
      foreach(line IN LISTS lines)
        if(NOT line MATCHES "#[ \t]*include[ \t]*([<\"])([^>\"]*)[>\"]")
          continue()
        endif()
        set(quote "${CMAKE_MATCH_1}")
        set(path "${CMAKE_MATCH_2}")
        string(REPLACE "/" ";" parts "${path}")
        list(GET parts 0 first)
        list(GET parts -1 last)
        if(".." IN_LIST parts OR "." IN_LIST parts)
          list(APPEND faults "${name}: ${path} climbs out of its folder")
        elseif(quote STREQUAL "\"" AND NOT first IN_LIST S_ROOTS AND NOT path MATCHES "\\.moc$")
          list(APPEND faults "${name}: ${path} is not named from the source root")
        elseif(low AND NOT first IN_LIST S_ROOTS
               AND (first IN_LIST widget_modules OR last IN_LIST widget_names))
          list(APPEND faults "${name}: ${path} is a widget header below the interface layers")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${out} "${faults}" PARENT_SCOPE)
endfunction()

# The scan as the check scripts run it, from their -D arguments SOURCE_DIR,
# FOLDERS, LOW, ROOTS and WIDGET_HEADERS: lists come with commas, since a
# semicolon would split a test's command.
function(orvelo_scan_arguments out)
  foreach(var FOLDERS LOW ROOTS)
    string(REPLACE "," ";" ${var} "${${var}}")
  endforeach()
  orvelo_scan_sources(faults ROOT "${SOURCE_DIR}" FOLDERS ${FOLDERS} LOW ${LOW} ROOTS ${ROOTS}
    WIDGET_HEADERS "${WIDGET_HEADERS}")
  set(${out} "${faults}" PARENT_SCOPE)
endfunction()
