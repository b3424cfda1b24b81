# Cross-build for 64-bit Windows with MinGW-w64. Programs built here run
# under Wine, in a prefix of the build tree's own (scripts/wine-run).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The posix thread model has std::mutex, which GoogleTest needs; everything
# links statically, so nothing depends on libwinpthread-1.dll.
find_program(QUASIDIR_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++ REQUIRED)
find_program(QUASIDIR_MINGW_CC NAMES x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-gcc REQUIRED)
set(CMAKE_CXX_COMPILER ${QUASIDIR_MINGW_CXX})
set(CMAKE_C_COMPILER ${QUASIDIR_MINGW_CC})
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
find_program(QUASIDIR_DLLTOOL x86_64-w64-mingw32-dlltool REQUIRED)
find_program(QUASIDIR_OBJDUMP x86_64-w64-mingw32-objdump REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR
    env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
