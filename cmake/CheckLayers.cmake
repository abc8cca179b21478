# Reads every include of every subsystem folder and fails on one that the layers do
# not allow, so a header that no source of its folder compiles is checked too.
#   cmake -DSOURCES=<folder of the subsystems> -DLAYERS=<layers file> -P CheckLayers.cmake
# The layers file, written by the build, names each subsystem folder (QM_FOLDERS) and
# the folders it may include (QM_ALLOWED_<folder>).
cmake_minimum_required(VERSION 3.25)
include(${LAYERS})
get_filename_component(SOURCES ${SOURCES} ABSOLUTE)
set(wrong "")
foreach(folder IN LISTS QM_FOLDERS)
  file(GLOB_RECURSE files ${SOURCES}/${folder}/*.h ${SOURCES}/${folder}/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^/\">]+/")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^/\">]+)/.*" "\\1" used "${line}")
      if(used IN_LIST QM_FOLDERS AND NOT used IN_LIST QM_ALLOWED_${folder})
        file(RELATIVE_PATH name ${SOURCES} ${file})
        string(STRIP "${line}" line)
        list(APPEND wrong "${name}: ${folder} may not include ${used}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(wrong)
  list(JOIN wrong "\n  " text)
  message(FATAL_ERROR "Includes against the layers:\n  ${text}")
endif()
list(LENGTH QM_FOLDERS count)
message(STATUS "The includes of ${count} subsystem folders keep to the layers")
