# The GoogleTest suites, the checks of the built modules and the fuzzer.
if(CMAKE_CROSSCOMPILING)
  # No GoogleTest is packaged for MinGW or for another architecture; build
  # it from Debian's sources.
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  if(MINGW)
    set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  endif()
  add_subdirectory(${QUASIDIR_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
else()
  find_package(GTest REQUIRED)
endif()


# core_disassembly: the core's library and every module of the build hold
# what the source asks for (tests/check_disassembly.sh): no fused
# multiply-add whatever the variant's -march, on x86 no vector wider than
# 128 bits, no software prefetch. A cross build reads them with the
# target's objdump, and skips without one. On x86 the core and the modules'
# sources are also compiled for x86-64-v2, v3 and v4 and checked, not run,
# so that a machine without AVX-512 still sees what AVX-512 code generation
# makes of them.
function(quasidir_disassembly_test)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86)$")
    set(arch x86)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
    set(arch aarch64)
  else()
    return()
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    return()
  endif()
  if(CMAKE_CROSSCOMPILING)
    set(objdump "${CMAKE_OBJDUMP}")
  else()
    find_program(QUASIDIR_OBJDUMP_NATIVE objdump)
    set(objdump "${QUASIDIR_OBJDUMP_NATIVE}")
  endif()
  set(files $<TARGET_FILE:quasidir_core>)
  if(TARGET quasidir_core_neoverse_n1)
    list(APPEND files $<TARGET_FILE:quasidir_core_neoverse_n1>)
  endif()
  foreach(target quasidir_octave quasidir_fixed_dot_octave quasidir_lbfgs_driver_octave
                 quasidir_mexa64 quasidir_fixed_dot_mexa64 quasidir_lbfgs_driver_mexa64
                 quasidir_mexw64 quasidir_fixed_dot_mexw64 quasidir_lbfgs_driver_mexw64)
    if(TARGET ${target})
      list(APPEND files $<TARGET_FILE:${target}>)
    endif()
  endforeach()
  if(arch STREQUAL "x86")
    set(sources ${QUASIDIR_CORE_SOURCES})
    foreach(module IN LISTS QUASIDIR_MODULES)
      list(APPEND sources ${QUASIDIR_${module}_SOURCES} ${QUASIDIR_${module}_MATLAB_ENTRY})
      if(QUASIDIR_OCTAVE_INCLUDE)
        list(APPEND sources ${QUASIDIR_${module}_OCTAVE_ENTRY})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES sources)
    list(TRANSFORM sources PREPEND ${PROJECT_SOURCE_DIR}/)
    foreach(level v2 v3 v4)
      check_cxx_compiler_flag(-march=x86-64-${level} QUASIDIR_HAS_MARCH_${level})
      if(NOT QUASIDIR_HAS_MARCH_${level})
        message(STATUS "quasidir: ${CMAKE_CXX_COMPILER} has no -march=x86-64-${level}; "
                       "core_disassembly does not check that target")
        continue()
      endif()
      # Built, never run: the objects alone, in one archive.
      add_library(quasidir_isa_x86_64_${level} STATIC ${sources})
      target_include_directories(quasidir_isa_x86_64_${level} PRIVATE ${PROJECT_SOURCE_DIR}/core
                                 ${PROJECT_SOURCE_DIR}/core/include ${PROJECT_SOURCE_DIR}/mex)
      if(QUASIDIR_OCTAVE_INCLUDE)
        target_include_directories(quasidir_isa_x86_64_${level} SYSTEM PRIVATE
                                   ${QUASIDIR_OCTAVE_INCLUDE})
      endif()
      set_target_properties(quasidir_isa_x86_64_${level} PROPERTIES POSITION_INDEPENDENT_CODE ON)
      quasidir_target_defaults(quasidir_isa_x86_64_${level})
      quasidir_fp_rules(quasidir_isa_x86_64_${level})
      target_compile_options(quasidir_isa_x86_64_${level} PRIVATE -march=x86-64-${level})
      list(APPEND files $<TARGET_FILE:quasidir_isa_x86_64_${level}>)
    endforeach()
  endif()
  add_test(NAME core_disassembly
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check_disassembly.sh "${objdump}" ${arch} ${files})
  set_tests_properties(core_disassembly PROPERTIES SKIP_RETURN_CODE 77)
endfunction()

if(MINGW)
  quasidir_add_test(core_tests SOURCES test_two_loop.cpp test_fp_environment.cpp
                    LIBRARIES quasidir::support PROPERTIES FIXTURES_REQUIRED wine_prefix)
  target_compile_definitions(core_tests PRIVATE ${golden_define})
  quasidir_add_test(minimize_tests SOURCES test_minimize.cpp test_minimize_api.cpp test_line_search.cpp
                    LIBRARIES quasidir::support PROPERTIES FIXTURES_REQUIRED wine_prefix)
  target_compile_definitions(minimize_tests PRIVATE ${minimizer_runs_define})
  target_include_directories(minimize_tests PRIVATE ${PROJECT_SOURCE_DIR}/core)
  quasidir_fp_rules(minimize_tests)
  if(QUASIDIR_MEX)
    add_subdirectory(windows)
  endif()
  quasidir_disassembly_test()
  return()
endif()

set(x86 OFF)
set(aarch64 OFF)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86)$")
  set(x86 ON)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  set(aarch64 ON)
endif()

quasidir_add_test(core_tests SOURCES test_two_loop.cpp test_fp_environment.cpp
                  LIBRARIES quasidir::support)
target_compile_definitions(core_tests PRIVATE ${golden_define})

# The minimiser and its line search; the runs that the m-code driver made.
# The tests' own f and g are built under the core's rules too, so that no
# FMA changes their bits.
quasidir_add_test(minimize_tests SOURCES test_minimize.cpp test_minimize_api.cpp test_line_search.cpp
                  LIBRARIES quasidir::support)
target_compile_definitions(minimize_tests PRIVATE ${minimizer_runs_define})
target_include_directories(minimize_tests PRIVATE ${PROJECT_SOURCE_DIR}/core)
quasidir_fp_rules(minimize_tests)

# On AArch64 the core and its suite again, at -O2 and tuned for Neoverse N1
# (the build is -O3 for the generic CPU): another schedule, the same bits.
# The test library's sources are compiled in, so that no other core is linked.
if(aarch64 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(n1_flags -O2 -mcpu=neoverse-n1)
  list(TRANSFORM QUASIDIR_CORE_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE core_sources)
  add_library(quasidir_core_neoverse_n1 STATIC ${core_sources})
  target_include_directories(quasidir_core_neoverse_n1 PRIVATE ${PROJECT_SOURCE_DIR}/core
                                                               ${PROJECT_SOURCE_DIR}/core/include)
  quasidir_target_defaults(quasidir_core_neoverse_n1)
  quasidir_fp_rules(quasidir_core_neoverse_n1)
  target_compile_options(quasidir_core_neoverse_n1 PRIVATE ${n1_flags})
  quasidir_add_test(core_tests_neoverse_n1 SOURCES test_two_loop.cpp test_fp_environment.cpp
                    ${PROJECT_SOURCE_DIR}/tests/support/literal_two_loop.cpp
                    ${PROJECT_SOURCE_DIR}/tests/support/problems.cpp
                    LIBRARIES quasidir_core_neoverse_n1)
  target_include_directories(core_tests_neoverse_n1 PRIVATE ${PROJECT_SOURCE_DIR}/core
                                                            ${PROJECT_SOURCE_DIR}/core/include
                                                            ${PROJECT_SOURCE_DIR}/tests/support)
  quasidir_fp_rules(core_tests_neoverse_n1)
  target_compile_options(core_tests_neoverse_n1 PRIVATE ${n1_flags})
  target_compile_definitions(core_tests_neoverse_n1 PRIVATE ${golden_define})
endif()

# The golden-vector file is the tool's output, byte for byte. It holds the
# bits of x86-64, NaNs included, and other machines make other NaNs: there
# the Golden suites hold the results to the file, a NaN as a NaN. Its whole
# runs of lbfgs_minimize come from make_golden_runs.m with the Octave
# module; a build without Octave checks the rest against the committed runs.
# `make golden` rewrites the file.
if(x86)
  add_executable(make_golden_vectors vectors/make_golden_vectors.cpp)
  target_link_libraries(make_golden_vectors PRIVATE quasidir::support)
  quasidir_target_defaults(make_golden_vectors)
  quasidir_fp_rules(make_golden_vectors)
  set(golden_runs_from)
  if(QUASIDIR_OCTAVE)
    set(golden_runs_from ${octave_run} $<TARGET_FILE_DIR:quasidir_octave>)
  endif()
  add_test(NAME golden_vectors_regenerate
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/vectors/check_golden.sh
                   $<TARGET_FILE:make_golden_vectors> ${golden_vectors} ${golden_runs_from}
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endif()

# The gateway on the stand-in host, linked in.
quasidir_add_test(gateway_tests SOURCES test_gateway.cpp
                  LIBRARIES quasidir::gateway quasidir::matlab_entry quasidir::standin_host
                            quasidir::support)
target_compile_definitions(gateway_tests PRIVATE ${golden_define})

# fixed_dot: the core's in-order sum, and its gateway on the stand-in host.
quasidir_add_test(fixed_dot_tests SOURCES test_fixed_dot.cpp
                  LIBRARIES quasidir_fixed_dot_gateway quasidir::matlab_entry quasidir::standin_host
                            quasidir::support)
quasidir_fp_rules(fixed_dot_tests)

# lbfgs_driver: its gateway on the stand-in host, whose
# mexCallMATLABWithTrap calls the test's fun.
quasidir_add_test(lbfgs_driver_tests SOURCES test_lbfgs_driver.cpp
                  LIBRARIES quasidir_lbfgs_driver_gateway quasidir::matlab_entry
                            quasidir::standin_host)
quasidir_fp_rules(lbfgs_driver_tests)
target_include_directories(lbfgs_driver_tests PRIVATE ${PROJECT_SOURCE_DIR}/core)

if(TARGET quasidir_mexa64)
  add_subdirectory(linux)
endif()

# mex_host.h is also a C header.
enable_language(C)
add_library(quasidir_host_header_c OBJECT host_header.c)
target_include_directories(quasidir_host_header_c PRIVATE ${PROJECT_SOURCE_DIR}/mex)
set_target_properties(quasidir_host_header_c PROPERTIES C_STANDARD 99 C_EXTENSIONS OFF)
target_compile_options(quasidir_host_header_c PRIVATE -Wall -Wextra -Wpedantic -Werror)

quasidir_disassembly_test()

if(QUASIDIR_FLAG_MATRIX)
  add_test(NAME core_flag_matrix
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check_flag_matrix.sh ${PROJECT_SOURCE_DIR}
                   ${CMAKE_CURRENT_BINARY_DIR}/flag_matrix)
endif()

# valgrind knows no AVX-512, so this runs only in builds for the baseline CPU.
if(QUASIDIR_MEMCHECK)
  find_program(QUASIDIR_VALGRIND valgrind)
endif()
if(QUASIDIR_MEMCHECK AND NOT EXISTS "${QUASIDIR_VALGRIND}")
  # No valgrind here: the suite is there, and says that it skipped.
  add_test(NAME gateway_tests_valgrind
           COMMAND sh -c "echo 'SKIPPED: no valgrind on this machine (QUASIDIR_VALGRIND)'; exit 77")
  set_tests_properties(gateway_tests_valgrind PROPERTIES SKIP_RETURN_CODE 77)
elseif(QUASIDIR_MEMCHECK)
  # Skipped where valgrind cannot run the suite's program at all.
  add_test(NAME gateway_tests_valgrind
           COMMAND sh -c "if ! \"$0\" --tool=none -q \"$1\" --gtest_list_tests > /dev/null 2>&1; then \
echo \"SKIPPED: $0 --tool=none cannot run $1 here\"; exit 77; fi; \
exec \"$0\" --error-exitcode=1 --leak-check=full -q \"$1\" --gtest_brief=1"
                   ${QUASIDIR_VALGRIND} $<TARGET_FILE:gateway_tests>)
  set_tests_properties(gateway_tests_valgrind PROPERTIES SKIP_RETURN_CODE 77)
endif()

# The fuzzer builds the gateway, core and stand-in from source, so that all
# of them carry the coverage instrumentation. The short run in the suite is
# the same every time: a fixed seed, a fixed number of inputs, and a seed
# corpus of hand-made calls.
if(QUASIDIR_FUZZ)
  set(fuzz_flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
  quasidir_sources(module_sources quasidir MATLAB)
  add_executable(quasidir_fuzz fuzz_gateway.cpp ${PROJECT_SOURCE_DIR}/tests/support/standin_host.cpp
                               ${PROJECT_SOURCE_DIR}/tests/support/problems.cpp ${module_sources})
  target_include_directories(quasidir_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/core
                                                   ${PROJECT_SOURCE_DIR}/core/include ${PROJECT_SOURCE_DIR}/mex
                                                   ${PROJECT_SOURCE_DIR}/tests/support)
  list(LENGTH QUASIDIR_HOST_FUNCTIONS listed)
  target_compile_definitions(quasidir_fuzz PRIVATE QUASIDIR_LISTED_HOST_FUNCTIONS=${listed})
  quasidir_target_defaults(quasidir_fuzz)
  quasidir_fp_rules(quasidir_fuzz)
  target_compile_options(quasidir_fuzz PRIVATE ${fuzz_flags})
  target_link_options(quasidir_fuzz PRIVATE ${fuzz_flags})
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  # quasidir_fuzz_short(<test> <fuzzer target> <runs> [fuzz_seeds.py flags]):
  # the fuzzer from its hand-made seeds, a fixed seed and number of inputs,
  # in a folder of the test's own.
  function(quasidir_fuzz_short test fuzzer runs)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${test})
    file(MAKE_DIRECTORY ${dir})
    add_test(NAME ${test}
             COMMAND sh -c "rm -rf corpus seeds && mkdir corpus && \"$1\" \"$2\" ${ARGN} seeds && \
exec \"$0\" -seed=1 -runs=${runs} -rss_limit_mb=4096 -print_final_stats=1 \
-artifact_prefix=./ corpus seeds"
                     $<TARGET_FILE:${fuzzer}> ${Python3_EXECUTABLE}
                     ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_seeds.py
             WORKING_DIRECTORY ${dir})
  endfunction()
  quasidir_fuzz_short(gateway_fuzz_short quasidir_fuzz ${QUASIDIR_FUZZ_RUNS})

  # The Octave module's adapter, its pool and the gateway on a stand-in for
  # Octave: Octave's header is all it needs of Octave. The pool's cap is
  # small, so that the fuzzer's calls cross it; the wrapped symbols are
  # where the harness watches and fails (see fuzz_adapter.cpp).
  find_program(QUASIDIR_MKOCTFILE mkoctfile)
  if(QUASIDIR_MKOCTFILE)
    execute_process(COMMAND ${QUASIDIR_MKOCTFILE} -p OCTINCLUDEDIR
                    OUTPUT_VARIABLE octave_include OUTPUT_STRIP_TRAILING_WHITESPACE)
    quasidir_sources(octave_module_sources quasidir OCTAVE)
    add_executable(quasidir_fuzz_adapter fuzz_adapter.cpp ${octave_module_sources}
                                         ${PROJECT_SOURCE_DIR}/tests/support/problems.cpp)
    target_include_directories(quasidir_fuzz_adapter PRIVATE ${PROJECT_SOURCE_DIR}/core
                               ${PROJECT_SOURCE_DIR}/core/include ${PROJECT_SOURCE_DIR}/mex
                               ${PROJECT_SOURCE_DIR}/tests/support)
    target_include_directories(quasidir_fuzz_adapter SYSTEM PRIVATE ${octave_include})
    # Its stand-in for Octave has no interpreter for the adapter's mexCallMATLABWithTrap.
    target_compile_definitions(quasidir_fuzz_adapter PRIVATE QUASIDIR_SCRATCH_CAP=262144
                               QUASIDIR_ADAPTER_WITHOUT_INTERPRETER)
    set(wrapped calloc free mxCalloc mxFree moduleGateway)
    list(TRANSFORM wrapped PREPEND "-Wl,--wrap=")
    target_link_options(quasidir_fuzz_adapter PRIVATE ${wrapped})
    quasidir_target_defaults(quasidir_fuzz_adapter)
    quasidir_fp_rules(quasidir_fuzz_adapter)
    target_compile_options(quasidir_fuzz_adapter PRIVATE ${fuzz_flags})
    target_link_options(quasidir_fuzz_adapter PRIVATE ${fuzz_flags})
    quasidir_fuzz_short(adapter_fuzz_short quasidir_fuzz_adapter ${QUASIDIR_FUZZ_ADAPTER_RUNS} --adapter)
  endif()
endif()
