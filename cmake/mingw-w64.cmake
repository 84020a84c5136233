# The part both Windows cross-builds share, included by the toolchain file
# of each CPU after it has set QUORVEL_MINGW_TRIPLE and
# QUORVEL_MINGW_PROCESSOR: Debian's mingw-w64 compilers, in the posix
# thread model. Programs built here run under Wine when the tests run (see
# run/wine-run).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${QUORVEL_MINGW_PROCESSOR})

set(CMAKE_C_COMPILER ${QUORVEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUORVEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUORVEL_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUORVEL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program built for Windows runs under Wine, in a Wine prefix of the
# build tree's own (a 64-bit one, which runs 32-bit programs as well: see
# run/wine-settings).
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/run/wine-run;${CMAKE_BINARY_DIR}/wine-prefix")
