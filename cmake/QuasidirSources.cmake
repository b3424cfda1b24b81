# The one list of the C++ sources that make a module, relative to the source
# tree. mex/ and the fuzzer build from it, scripts/copy-sources copies what
# the lists written below name into a package's src/, and the test
# source_lists_agree holds packaging/octave/Makefile and
# packaging/matlab/quasidir_build.m to it.
#
# A module is its own sources with one host's entry: MATLAB's mexFunction
# (matlab_entry.cpp) or Octave's, the adapter (octave_adapter.cpp), which
# is compiled in its place. A second compiled module adds its name to
# QUASIDIR_MODULES and lists of its own.
set(QUASIDIR_CORE_SOURCES core/two_loop.cpp core/fixed_dot.cpp core/minimize.cpp core/line_search.cpp
    core/report.cpp core/progress.cpp)
set(QUASIDIR_GATEWAY_SOURCES mex/quasidir_mex.cpp)
set(QUASIDIR_MODULES quasidir fixed_dot lbfgs_driver)
set(QUASIDIR_quasidir_SOURCES core/two_loop.cpp ${QUASIDIR_GATEWAY_SOURCES})
set(QUASIDIR_quasidir_MATLAB_ENTRY mex/matlab_entry.cpp)
set(QUASIDIR_quasidir_OCTAVE_ENTRY mex/octave_adapter.cpp)
# private/fixed_dot: lbfgs_minimize's inner products in the core's order,
# where MATLAB's sum and every BLAS fix none. It shadows fixed_dot.m.
set(QUASIDIR_FIXED_DOT_GATEWAY_SOURCES mex/fixed_dot_mex.cpp)
set(QUASIDIR_fixed_dot_SOURCES core/fixed_dot.cpp ${QUASIDIR_FIXED_DOT_GATEWAY_SOURCES})
set(QUASIDIR_fixed_dot_MATLAB_ENTRY mex/matlab_entry.cpp)
set(QUASIDIR_fixed_dot_OCTAVE_ENTRY mex/octave_adapter.cpp)
# private/lbfgs_driver: lbfgs_minimize's loop, the core's minimize, calling
# fun back through the host.
set(QUASIDIR_LBFGS_DRIVER_GATEWAY_SOURCES mex/lbfgs_driver_mex.cpp)
set(QUASIDIR_lbfgs_driver_SOURCES core/minimize.cpp core/line_search.cpp core/two_loop.cpp
    ${QUASIDIR_LBFGS_DRIVER_GATEWAY_SOURCES})
set(QUASIDIR_lbfgs_driver_MATLAB_ENTRY mex/matlab_entry.cpp)
set(QUASIDIR_lbfgs_driver_OCTAVE_ENTRY mex/octave_adapter.cpp)
# What the sources include, and what an Octave module on ELF exports.
set(QUASIDIR_SHIPPED_HEADERS core/include/quasidir/two_loop.h core/include/quasidir/fixed_dot.h
    core/include/quasidir/minimize.h core/two_loop_listed.h core/line_search.h
    core/option_names.h core/fp_rules.h core/fp_environment.h mex/mex_host.h)
set(QUASIDIR_OCTAVE_EXPORTS mex/octave_exports.map)

# In a package's src/ every file lies flat, but a public header keeps its
# path under include/, as the sources include it (<quasidir/two_loop.h>).
function(quasidir_shipped_name out path)
  if(path MATCHES "^core/include/(.*)$")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    get_filename_component(name ${path} NAME)
    set(${out} ${name} PARENT_SCOPE)
  endif()
endfunction()

# QUASIDIR_OCTAVE_SHIPPED and QUASIDIR_MATLAB_SHIPPED: what each package's
# src/ holds. The Octave package builds for Octave alone; the MATLAB zips'
# quasidir_build runs in either host, so they carry both entries.
set(QUASIDIR_OCTAVE_SHIPPED ${QUASIDIR_SHIPPED_HEADERS} ${QUASIDIR_OCTAVE_EXPORTS})
set(QUASIDIR_MATLAB_SHIPPED ${QUASIDIR_SHIPPED_HEADERS} ${QUASIDIR_OCTAVE_EXPORTS})
foreach(module IN LISTS QUASIDIR_MODULES)
  list(APPEND QUASIDIR_OCTAVE_SHIPPED ${QUASIDIR_${module}_SOURCES}
       ${QUASIDIR_${module}_OCTAVE_ENTRY})
  list(APPEND QUASIDIR_MATLAB_SHIPPED ${QUASIDIR_${module}_SOURCES}
       ${QUASIDIR_${module}_MATLAB_ENTRY} ${QUASIDIR_${module}_OCTAVE_ENTRY})
endforeach()
# The modules share the entries.
list(REMOVE_DUPLICATES QUASIDIR_OCTAVE_SHIPPED)
list(REMOVE_DUPLICATES QUASIDIR_MATLAB_SHIPPED)

# The lists that scripts/copy-sources reads: a file of the source tree and
# its place in src/, one a line.
foreach(package OCTAVE MATLAB)
  set(lines "")
  foreach(path IN LISTS QUASIDIR_${package}_SHIPPED)
    quasidir_shipped_name(name ${path})
    string(APPEND lines "${path} ${name}\n")
  endforeach()
  string(TOLOWER ${package} package_name)
  set(QUASIDIR_${package}_SOURCE_LIST ${PROJECT_BINARY_DIR}/${package_name}-sources.txt)
  file(CONFIGURE OUTPUT ${QUASIDIR_${package}_SOURCE_LIST} CONTENT "${lines}")
endforeach()

# quasidir_sources(<out> <module> <MATLAB|OCTAVE>): a module's sources with
# the host's entry, as absolute paths.
function(quasidir_sources out module host)
  set(paths "")
  foreach(path IN LISTS QUASIDIR_${module}_SOURCES QUASIDIR_${module}_${host}_ENTRY)
    list(APPEND paths ${PROJECT_SOURCE_DIR}/${path})
  endforeach()
  set(${out} ${paths} PARENT_SCOPE)
endfunction()
