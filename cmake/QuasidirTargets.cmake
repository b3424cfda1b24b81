# Settings shared by every target of the project.

# The floating-point rules travel with the core: anything that links it is
# compiled without contraction, even if a user's flags would allow it. The
# source enforces the same rules with pragmas; this is the second guard.
add_library(quasidir_fp_rules INTERFACE)
add_library(quasidir::fp_rules ALIAS quasidir_fp_rules)
target_compile_features(quasidir_fp_rules INTERFACE cxx_std_17)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(quasidir_fp_rules INTERFACE -ffp-contract=off)
elseif(MSVC)
  target_compile_options(quasidir_fp_rules INTERFACE /fp:precise)
endif()

# quasidir_target_defaults(<target>): warnings, the variant's extra flags and
# the sanitizers, all PRIVATE to the target.
function(quasidir_target_defaults target)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                             -Wno-sign-conversion -Wdouble-promotion)
    if(QUASIDIR_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
  if(MINGW)
    # Programs and DLLs carry the compiler runtime, so they need no MinGW DLL.
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
  endif()
  if(QUASIDIR_EXTRA_FLAGS)
    target_compile_options(${target} PRIVATE ${QUASIDIR_EXTRA_FLAGS})
  endif()
  if(QUASIDIR_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined
                                             -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# quasidir_add_test(<name> SOURCES <file>... [LIBRARIES <lib>...]): a
# GoogleTest program registered with CTest under <name>.
function(quasidir_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  quasidir_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
endfunction()
