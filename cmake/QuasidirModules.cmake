# The functions that make a module or a package, used from mex/, tests/ and
# bench/. The Octave ones need QUASIDIR_OCTAVE_INCLUDE and
# QUASIDIR_OCTAVE_LIBDIR, which mex/ finds.

# quasidir_stage_toolbox(<target> <folder>): the toolbox staged beside the
# module in <folder>, as a package has it, with the generated Contents.m.
# The copy follows the sources, so a test never runs a stale m-file.
function(quasidir_stage_toolbox target folder)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.toolbox.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DTOOLBOX=${PROJECT_SOURCE_DIR}/toolbox
            -DCONTENTS=${QUASIDIR_CONTENTS_M} -DDEST=${folder} -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/StageToolbox.cmake
    DEPENDS ${QUASIDIR_TOOLBOX_FILES} ${QUASIDIR_TOOLBOX_LIST} ${QUASIDIR_CONTENTS_M}
            ${PROJECT_SOURCE_DIR}/cmake/StageToolbox.cmake
    COMMENT "Toolbox beside ${target}")
  add_custom_target(${target}_toolbox ALL DEPENDS ${stamp})
  add_dependencies(${target} ${target}_toolbox)
endfunction()

# quasidir_octave_mex(<target> <name> <folder> <source>...): <folder>/<name>.mex,
# the given sources built against Octave's own MEX API. Every module is
# listed in the global property QUASIDIR_OCTAVE_MODULES, whose exports a
# test checks.
function(quasidir_octave_mex target name folder)
  add_library(${target} MODULE ${ARGN})
  target_include_directories(${target} SYSTEM PRIVATE ${QUASIDIR_OCTAVE_INCLUDE})
  target_link_directories(${target} PRIVATE ${QUASIDIR_OCTAVE_LIBDIR})
  target_link_libraries(${target} PRIVATE octinterp octave)
  quasidir_target_defaults(${target})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${name} PREFIX "" SUFFIX ".mex" LIBRARY_OUTPUT_DIRECTORY ${folder})
  # Only mexFunction is exported; the core and the adapter's mxCalloc and
  # mxFree stay internal to the module.
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic -Wl,--exclude-libs,ALL
                      -Wl,--version-script=${PROJECT_SOURCE_DIR}/mex/octave_exports.map)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
               ${PROJECT_SOURCE_DIR}/mex/octave_exports.map)
  set_property(GLOBAL APPEND PROPERTY QUASIDIR_OCTAVE_MODULES ${target})
endfunction()

# quasidir_octave_module(<target> <name> <folder> <gateway>...): a gateway
# on the adapter, given as quasidir_gateway's object or as the source of a
# test gateway that defines moduleGateway. The adapter is Octave's entry,
# compiled in place of MATLAB's matlab_entry.cpp.
function(quasidir_octave_module target name folder)
  list(TRANSFORM QUASIDIR_quasidir_OCTAVE_ENTRY PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE entry)
  quasidir_octave_mex(${target} ${name} ${folder} ${entry} ${ARGN})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/mex)
endfunction()

# quasidir_private_module(<module target> <target> <name> <gateway> <folder>):
# the gateway object library <gateway> as <folder>/<name>.<ext>, linked as
# the quasidir module is.
function(quasidir_private_module module target name gateway folder)
  add_library(${target} MODULE)
  get_target_property(libraries ${module} LINK_LIBRARIES)
  list(TRANSFORM libraries REPLACE "^quasidir::gateway$" ${gateway})
  target_link_libraries(${target} PRIVATE ${libraries})
  get_target_property(options ${module} LINK_OPTIONS)
  target_link_options(${target} PRIVATE ${options})
  quasidir_target_defaults(${target})
  foreach(property SUFFIX PREFIX SKIP_BUILD_RPATH CXX_VISIBILITY_PRESET)
    get_target_property(value ${module} ${property})
    if(NOT value STREQUAL "value-NOTFOUND")
      set_target_properties(${target} PROPERTIES ${property} "${value}")
    endif()
  endforeach()
  get_target_property(dependencies ${module} MANUALLY_ADDED_DEPENDENCIES)
  if(dependencies)
    add_dependencies(${target} ${dependencies})
  endif()
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name}
    RUNTIME_OUTPUT_DIRECTORY ${folder} LIBRARY_OUTPUT_DIRECTORY ${folder})
  add_dependencies(${module} ${target})
endfunction()

# quasidir_matlab_package(<module target> <platform> <private module target>...):
# build/quasidir-<version>-<platform>.zip for MATLAB users: the module, the
# toolbox folder with Contents.m and the private modules (fixed_dot,
# lbfgs_driver), the LICENSE, a README, and the sources with quasidir_build.m.
function(quasidir_matlab_package module platform)
  set(private_modules ${ARGN})
  set(private_files "")
  foreach(private_module IN LISTS private_modules)
    list(APPEND private_files $<TARGET_FILE:${private_module}>)
  endforeach()
  file(GLOB matlab_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/matlab/*)
  list(TRANSFORM QUASIDIR_MATLAB_SHIPPED PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE shipped)
  set(zip ${QUASIDIR_PACKAGE_DIR}/quasidir-${PROJECT_VERSION}-${platform}.zip)
  add_custom_command(
    OUTPUT ${zip}
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/make-matlab-package ${PROJECT_SOURCE_DIR}
            $<TARGET_FILE:${module}> ${QUASIDIR_PACKAGE_DIR} ${PROJECT_VERSION} ${platform}
            ${QUASIDIR_CONTENTS_M} ${QUASIDIR_MATLAB_SOURCE_LIST} ${QUASIDIR_RELEASE_DATE}
            ${private_files}
    DEPENDS ${module} ${private_modules} ${PROJECT_SOURCE_DIR}/scripts/make-matlab-package ${QUASIDIR_MATLAB_SOURCE_LIST}
            ${PROJECT_SOURCE_DIR}/scripts/copy-sources
            ${QUASIDIR_TOOLBOX_FILES} ${matlab_files} ${shipped} ${QUASIDIR_CONTENTS_M} ${PROJECT_SOURCE_DIR}/LICENSE
    COMMENT "MATLAB package quasidir-${PROJECT_VERSION}-${platform}.zip")
  add_custom_target(${platform}_package ALL DEPENDS ${zip})
endfunction()

