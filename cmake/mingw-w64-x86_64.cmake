# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads, so
# std::thread and std::mutex work), linked statically so the programs need no
# DLLs beside them. Programs built here run under wine for the tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUINTREL_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUINTREL_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUINTREL_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${QUINTREL_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUINTREL_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest starts every Windows program through wine, quietly and in a prefix of
# the build tree, so no user's ~/.wine is touched.
find_program(QUINTREL_WINE wine)
if(QUINTREL_WINE AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= WINEPREFIX=${CMAKE_BINARY_DIR}/wine ${QUINTREL_WINE})
endif()
