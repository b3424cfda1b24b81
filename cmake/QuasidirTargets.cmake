# Settings shared by the project's targets, all PRIVATE to each target.

# quasidir_fp_rules(<target>): the floating-point rules for a target that
# does quasidir arithmetic. The sources enforce the same rules with pragmas;
# this is the second guard. PRIVATE, so a consumer's own code keeps its flags.
function(quasidir_fp_rules target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -ffp-contract=off)
  elseif(MSVC)
    target_compile_options(${target} PRIVATE /fp:precise)
  endif()
endfunction()

# quasidir_vector_rules(<target>): on x86, vectors and inline copies of 128
# bits at most, for every translation unit of the core and the modules (why:
# the top of core/two_loop.cpp). -mprefer-vector-width has a pragma in the
# sources too; GCC's widths for the copies of structs and arrays that it
# inlines (-mmove-max, -mstore-max, GCC 12 on) have none, and under an
# AVX-512 -march they are 512 bits, so this flag is their only guard, and
# core_disassembly checks them for x86-64-v4. Clang's straight-line
# vectoriser packs the unrolled columns' element-wise work (x + d, its
# comparison with x, max |d|) into 256-bit vectors whatever the preferred
# width, and has no pragma: -fno-slp-vectorize is its guard (the loop
# vectoriser's is QUASIDIR_SCALAR_LOOP in the sources).
include(CheckCXXCompilerFlag)
set(QUASIDIR_X86 OFF)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86)$"
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(QUASIDIR_X86 ON)
  check_cxx_compiler_flag("-mmove-max=128 -mstore-max=128" QUASIDIR_HAS_MOVE_MAX)
endif()
function(quasidir_vector_rules target)
  if(QUASIDIR_X86)
    target_compile_options(${target} PRIVATE -mprefer-vector-width=128)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      target_compile_options(${target} PRIVATE -fno-slp-vectorize)
    endif()
    if(QUASIDIR_HAS_MOVE_MAX)
      target_compile_options(${target} PRIVATE -mmove-max=128 -mstore-max=128)
    endif()
  endif()
endfunction()

# quasidir_static_runtime(<target>): a MinGW program or DLL that carries the
# compiler runtime inside, so that it needs no MinGW DLL.
function(quasidir_static_runtime target)
  if(MINGW)
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
  endif()
endfunction()

# quasidir_target_defaults(<target>): C++17, warnings, the variant's extra
# flags, the vector widths and the sanitizers.
function(quasidir_target_defaults target)
  set_target_properties(${target} PROPERTIES CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON
                                             CXX_EXTENSIONS OFF)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                             -Wno-sign-conversion -Wdouble-promotion)
    if(QUASIDIR_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
  quasidir_static_runtime(${target})
  if(QUASIDIR_EXTRA_FLAGS)
    target_compile_options(${target} PRIVATE ${QUASIDIR_EXTRA_FLAGS})
  endif()
  # After the variant's flags, so that its -march=native keeps them.
  quasidir_vector_rules(${target})
  if(QUASIDIR_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined
                                             -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# quasidir_add_test(<name> SOURCES <file>... [LIBRARIES <lib>...]
#                   [PROPERTIES <property> <value>...]): a GoogleTest program
# whose tests CTest lists one by one, as <name>.<suite>.<test>.
function(quasidir_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  quasidir_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest_main)
  include(GoogleTest)
  # Listed when CTest starts, so that it works under Wine and with the
  # first start of a Wine prefix, which takes several seconds.
  gtest_discover_tests(${name} TEST_PREFIX ${name}. DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       NO_PRETTY_VALUES
                       PROPERTIES ${ARG_PROPERTIES})
endfunction()

# The one list of host functions in mex/mex_host.h, read once: the names of
# each library in the order of the list, QUASIDIR_HOST_libmx and
# QUASIDIR_HOST_libmex, and all of them, QUASIDIR_HOST_FUNCTIONS. The .def
# files, the stand-in host's count check and the module checks use them.
set(quasidir_host_header ${PROJECT_SOURCE_DIR}/mex/mex_host.h)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${quasidir_host_header})
file(READ ${quasidir_host_header} quasidir_host_text)
set(QUASIDIR_HOST_FUNCTIONS "")
foreach(lib libmx libmex)
  string(REGEX MATCHALL "\n *[FV]\\(${lib}, [^,\n]+, [A-Za-z_0-9]+," entries "${quasidir_host_text}")
  set(QUASIDIR_HOST_${lib} "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE ".*, ([A-Za-z_0-9]+),$" "\\1" name "${entry}")
    list(APPEND QUASIDIR_HOST_${lib} ${name})
  endforeach()
  list(APPEND QUASIDIR_HOST_FUNCTIONS ${QUASIDIR_HOST_${lib}})
endforeach()

# quasidir_standin_libraries(<folder>): stand-in libmx and libmex shared
# libraries (DLLs with MinGW), made from the list in mex_host.h. A module
# links against them in place of MATLAB's, and the tests load them beside it.
function(quasidir_standin_libraries folder)
  foreach(lib libmx libmex)
    if(TARGET standin_${lib})
      continue()
    endif()
    add_library(standin_${lib} SHARED ${PROJECT_SOURCE_DIR}/tests/support/standin_library.cpp)
    target_include_directories(standin_${lib} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support
                                                      ${PROJECT_SOURCE_DIR}/mex)
    target_compile_definitions(standin_${lib} PRIVATE QUASIDIR_STANDIN_${lib})
    quasidir_target_defaults(standin_${lib})
    set_target_properties(standin_${lib} PROPERTIES OUTPUT_NAME ${lib} PREFIX ""
                          CXX_VISIBILITY_PRESET hidden LIBRARY_OUTPUT_DIRECTORY ${folder}
                          RUNTIME_OUTPUT_DIRECTORY ${folder})
  endforeach()
endfunction()
