# cmake -DTOOLBOX=<toolbox dir> -DCONTENTS=<Contents.m> -DDEST=<folder> -DSTAMP=<file>
#       -P StageToolbox.cmake
# Puts what ships beside a module: the toolbox folder as it is, with the
# generated Contents.m in place of its template. A file that left the
# toolbox since the last staging is removed from DEST as well, so that no
# stale m-file shadows a moved one.
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE shipped RELATIVE ${TOOLBOX} ${TOOLBOX}/*)
list(FILTER shipped EXCLUDE REGEX "\\.in$")
list(APPEND shipped Contents.m)
set(manifest ${DEST}/.toolbox-files)
if(EXISTS ${manifest})
  file(STRINGS ${manifest} previous)
  foreach(file IN LISTS previous)
    if(NOT file IN_LIST shipped)
      file(REMOVE ${DEST}/${file})
    endif()
  endforeach()
endif()
foreach(file IN LISTS shipped)
  if(file STREQUAL "Contents.m")
    set(from ${CONTENTS})
  else()
    set(from ${TOOLBOX}/${file})
  endif()
  get_filename_component(folder ${DEST}/${file} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(COPY_FILE ${from} ${DEST}/${file} ONLY_IF_DIFFERENT)
endforeach()
list(JOIN shipped "\n" lines)
file(WRITE ${manifest} "${lines}\n")
file(TOUCH ${STAMP})
