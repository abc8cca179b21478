# Keeps `Log` the kit's one way to the console: fails on any source outside Core/Log.* that
# writes to standard output or error itself or uses Qt's message functions, and on any that
# makes a web page other than a Web::ConsolePage (the engine writes a plain page's console lines
# as they stand, and shows its dialogs), naming the file and line of each. Outside the kit's own
# page and view files, the engine's page and view are named only as an include, a forward
# declaration, a pointer or reference, a QPointer or a scope (`QWebEnginePage::Stop`): any other
# shape (a base class, a `new`, a value, `make_unique`, an alias) makes or hides a page.
#   cmake -DSOURCES=<folder of the subsystems> -P CheckPrinting.cmake
cmake_minimum_required(VERSION 3.25)
get_filename_component(SOURCES ${SOURCES} ABSOLUTE)
set(start "(^|[^A-Za-z0-9_])")
set(end "([^A-Za-z0-9_]|$)")
set(console_rules
  "${start}(stdout|stderr|STDOUT_FILENO|STDERR_FILENO)${end}"
  "${start}w?(cout|cerr|clog)${end}"
  "${start}(printf|fprintf|vprintf|vfprintf|dprintf|puts|fputs|putchar|perror)[ \t]*[(]"
  # Standard output and error by their descriptors' numbers.
  "${start}(write|writev|dprintf|fdopen|open|dup2)[ \t]*[(][ \t]*[12][ \t]*[,)]"
  "${start}q(C)?(Debug|Info|Warning|Critical|Fatal)[ \t]*[(]"
  "${start}(QMessageLogger|qErrnoWarning|qt_message_output|Qt(Debug|Info|Warning|Critical|Fatal)Msg)${end}")
set(engine "QWebEngine(Page|View)")
# The shapes in which a name of the engine's makes nothing; each is taken out of a line before
# the name is looked for. A scope keeps the name after it, so `QWebEnginePage::QWebEnginePage`
# is still found.
set(page_shapes
  "${start}#[ \t]*include[ \t]*<${engine}>"
  "${start}class[ \t]+${engine}${end}"
  "${start}QPointer[ \t]*<[ \t]*${engine}[ \t]*>"
  "${start}${engine}[ \t]*(const[ \t]*)?[*&]"
  "${start}${engine}[ \t]*::[ \t]*")
set(kit_page_files "Screens/Web/ConsolePage.h" "Screens/Web/ConsolePage.cpp" "Screens/Web/PageView.h"
  "Screens/Web/PageView.cpp")

# A line as a list item: the characters that a list reads (";", "[", "]", "\") stand in for
# themselves until the line is shown.
string(ASCII 31 mark)
function(restore text out)
  string(REPLACE "${mark}1" ";" text "${text}")
  string(REPLACE "${mark}2" "[" text "${text}")
  string(REPLACE "${mark}3" "]" text "${text}")
  string(REPLACE "${mark}4" "\\" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(wrong "")
file(GLOB_RECURSE files ${SOURCES}/*.h ${SOURCES}/*.cpp)
foreach(file IN LISTS files)
  file(RELATIVE_PATH name ${SOURCES} ${file})
  if(name MATCHES "^Core/Log[.](h|cpp)$")
    continue()
  endif()
  set(pages ON)
  if(name IN_LIST kit_page_files)
    set(pages OFF)
  endif()
  file(READ ${file} content)
  string(REPLACE ";" "${mark}1" content "${content}")
  string(REPLACE "[" "${mark}2" content "${content}")
  string(REPLACE "]" "${mark}3" content "${content}")
  string(REPLACE "\\" "${mark}4" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    restore("${line}" code)
    # What a comment says is not code.
    string(REGEX REPLACE "^[ \t]*//.*" "" code "${code}")
    string(REGEX REPLACE "[ \t]//[^\"]*$" "" code "${code}")
    string(STRIP "${line}" shown) # shown as it stands once the list is joined
    foreach(rule IN LISTS console_rules)
      if(code MATCHES "${rule}")
        list(APPEND wrong "${name}:${number}: console output around Log: ${shown}")
        break()
      endif()
    endforeach()
    if(pages AND code MATCHES "${engine}")
      set(rest "${code}")
      foreach(shape IN LISTS page_shapes)
        string(REGEX REPLACE "${shape}" "\\1" rest "${rest}")
      endforeach()
      if(rest MATCHES "${start}${engine}${end}")
        list(APPEND wrong "${name}:${number}: a web page that is no Web::ConsolePage: ${shown}")
      endif()
    endif()
  endforeach()
endforeach()
if(wrong)
  list(JOIN wrong "\n  " text)
  restore("${text}" text)
  message(FATAL_ERROR "Lines that reach the console around Log:\n  ${text}")
endif()
list(LENGTH files count)
message(STATUS "The ${count} sources reach the console through Log alone")
