# Cross build for 64-bit Windows with Debian's MinGW-w64 compiler (the POSIX-threads variant,
# which std::thread and GoogleTest's threading need); the tests run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(OSTREL_TARGET_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${OSTREL_TARGET_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OSTREL_TARGET_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${OSTREL_TARGET_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${OSTREL_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Fully static executables need no MinGW DLL beside them (libgcc, libstdc++, winpthread), so
# the shipped ostrel.exe and the tests run as they are, under wine or on Windows.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# A wine prefix of its own in the build folder, no debug chatter, no offer to install Mono or
# Gecko, and no menu builder: the tests are console programs and need no display. The scripts
# run the Windows build the same way (scripts/wine.sh).
set(CMAKE_CROSSCOMPILING_EMULATOR
    env WINEDEBUG=-all WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix
    WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe= wine)
