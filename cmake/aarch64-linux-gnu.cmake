# Cross-build for 64-bit ARM Linux with Debian's aarch64-linux-gnu compiler.
# Programs built here run under qemu-aarch64, with the target's libraries
# from /usr/aarch64-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

find_program(QUASIDIR_AARCH64_CXX aarch64-linux-gnu-g++ REQUIRED)
find_program(QUASIDIR_AARCH64_CC aarch64-linux-gnu-gcc REQUIRED)
set(CMAKE_CXX_COMPILER ${QUASIDIR_AARCH64_CXX})
set(CMAKE_C_COMPILER ${QUASIDIR_AARCH64_CC})

set(QUASIDIR_AARCH64_SYSROOT /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH ${QUASIDIR_AARCH64_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Without qemu-aarch64 the build is made all the same, and make test-aarch64
# skips its suites (scripts/run-suites).
find_program(QUASIDIR_QEMU_AARCH64 qemu-aarch64)
if(QUASIDIR_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUASIDIR_QEMU_AARCH64} -L ${QUASIDIR_AARCH64_SYSROOT})
endif()
