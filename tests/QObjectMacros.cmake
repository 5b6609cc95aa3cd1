# Fails when a class derived from QObject lacks Q_OBJECT as its first line:
# without it qobject_cast and findChild<T> take the class for its base.
#   cmake -DROOT=<source dir> -P QObjectMacros.cmake
cmake_minimum_required(VERSION 3.25)

# Qt classes that are not QObjects; add one here when a class derives from it.
set(not_qobjects QIconEngine QRunnable QEvent QSharedData QLayoutItem QSpacerItem
  QGraphicsItem QStyleOption QTextObjectInterface QAbstractNativeEventFilter
  QAccessibleInterface QAccessibleObject QAccessibleWidget QAccessibleActionInterface
  QAccessibleTableCellInterface QAccessibleSelectionInterface)

set(ws "[ \t\r\n]")
set(declaration
  "(template${ws}*<[^;{}]*>${ws}*)?(enum${ws}+)?(class|struct)${ws}+([A-Za-z_0-9]+)${ws}+(final${ws}+)?:([^;{}]*){${ws}*([A-Za-z_0-9]*)")

file(GLOB_RECURSE files LIST_DIRECTORIES false
  "${ROOT}/app/*.h" "${ROOT}/app/*.cpp" "${ROOT}/bench/*.h" "${ROOT}/bench/*.cpp"
  "${ROOT}/core/*.h" "${ROOT}/core/*.cpp" "${ROOT}/features/*.h" "${ROOT}/features/*.cpp"
  "${ROOT}/platform/*.h" "${ROOT}/platform/*.cpp" "${ROOT}/state/*.h" "${ROOT}/state/*.cpp"
  "${ROOT}/tests/*.h" "${ROOT}/tests/*.cpp" "${ROOT}/ui/*.h" "${ROOT}/ui/*.cpp")

set(classes)
foreach(file IN LISTS files)
  file(READ "${file}" text)
  string(REGEX MATCHALL "${declaration}" found "${text}")
  foreach(match IN LISTS found)
    string(REGEX MATCH "${declaration}" match "${match}")
    if(CMAKE_MATCH_1 OR CMAKE_MATCH_2)
      continue() # moc takes no template; an enum has no base class
    endif()
    set(name "${CMAKE_MATCH_4}")
    set(first "${CMAKE_MATCH_7}")
    set(bases)
    string(REPLACE "," ";" pieces "${CMAKE_MATCH_6}")
    foreach(piece IN LISTS pieces)
      string(REGEX REPLACE "<.*" "" piece "${piece}")
      string(REGEX MATCHALL "[A-Za-z_0-9]+" words "${piece}")
      list(POP_BACK words base)
      list(APPEND bases "${base}")
    endforeach()
    string(REPLACE ";" "|" bases "${bases}")
    file(RELATIVE_PATH where "${ROOT}" "${file}")
    list(APPEND classes "${name}:${bases}:${first}:${where}")
  endforeach()
endforeach()

# A class is a QObject when one of its bases is a Qt class not listed above
# or a class of ours that is one.
set(qobjects)
set(grown TRUE)
while(grown)
  set(grown FALSE)
  foreach(entry IN LISTS classes)
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 bases)
    if(name IN_LIST qobjects)
      continue()
    endif()
    string(REPLACE "|" ";" bases "${bases}")
    foreach(base IN LISTS bases)
      if((base MATCHES "^Q[A-Z]" AND NOT base IN_LIST not_qobjects) OR base IN_LIST qobjects)
        list(APPEND qobjects "${name}")
        set(grown TRUE)
        break()
      endif()
    endforeach()
  endforeach()
endwhile()

set(missing)
foreach(entry IN LISTS classes)
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 2 first)
  list(GET parts 3 where)
  if(name IN_LIST qobjects AND NOT first STREQUAL "Q_OBJECT")
    list(APPEND missing "${where}: ${name}")
  endif()
endforeach()
list(LENGTH qobjects count)
if(missing)
  list(JOIN missing "\n  " missing)
  message(FATAL_ERROR "QObject classes without Q_OBJECT as their first line:\n  ${missing}")
endif()
message(STATUS "${count} QObject classes, each with Q_OBJECT")
