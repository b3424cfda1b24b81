# cmake -DMAKEFILE=<packaging/octave/Makefile> -DBUILD_M=<packaging/matlab/quasidir_build.m>
#       -DOCTAVE_LIST=<octave-sources.txt> -DMATLAB_LIST=<matlab-sources.txt> -P CheckSourceLists.cmake
# The package builds name their sources by hand; they must name exactly
# those of the build's list (cmake/QuasidirSources.cmake): the Octave
# package's Makefile every source and header of the Octave list, and
# quasidir_build every source of the MATLAB zips' list. Comments do not count.
cmake_minimum_required(VERSION 3.25)

# The src/ names of the files in a list that match <regex>.
function(listed out list regex)
  file(STRINGS ${list} lines)
  set(names "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[^ ]+ " "" name "${line}")
    if(name MATCHES "${regex}")
      list(APPEND names ${name})
    endif()
  endforeach()
  list(SORT names)
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# The distinct file names that <file> names outside its comments.
function(named out file comment regex)
  file(STRINGS ${file} lines)
  set(names "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "${comment}.*$" "" code "${line}")
    string(REGEX MATCHALL "${regex}" found "${code}")
    list(APPEND names ${found})
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(SORT names)
  set(${out} ${names} PARENT_SCOPE)
endfunction()

set(failed FALSE)
function(compare what got want)
  if(NOT got STREQUAL want)
    message(SEND_ERROR "${what} names [${got}]; the build's list has [${want}]")
    set(failed TRUE PARENT_SCOPE)
  else()
    message(STATUS "${what}: ${got}")
  endif()
endfunction()

listed(want ${OCTAVE_LIST} "\\.(cpp|h)$")
named(got ${MAKEFILE} "#" "[A-Za-z0-9_/]+\\.(cpp|h)")
compare("packaging/octave/Makefile" "${got}" "${want}")

listed(want ${MATLAB_LIST} "\\.cpp$")
named(got ${BUILD_M} "%" "[A-Za-z0-9_]+\\.cpp")
compare("packaging/matlab/quasidir_build.m" "${got}" "${want}")

if(failed)
  message(FATAL_ERROR "The package builds' lists of sources differ from the build's.")
endif()
