# The part every Linux cross-build shares, included by the toolchain file of
# each CPU after it has set QUORVEL_LINUX_TRIPLE (Debian's cross-compiler's
# triple) and QUORVEL_LINUX_PROCESSOR, and, where the emulator's default CPU
# runs code that the oldest CPU of the build cannot,
# QUORVEL_LINUX_EMULATED_CPU (qemu's name of that oldest CPU), with
# QUORVEL_LINUX_NEXT_CPU_FLAGS (the compiler's flags for a newer CPU's
# code, which a test expects that CPU to refuse). The rest is that
# toolchain file's row of targets.txt: the emulator (qemu-user's program
# for that CPU) and the Debian architecture of its packages, as
# QUORVEL_DEBIAN_ARCHITECTURE (empty where none is made). Each
# cross-compiler brings its C library under /usr/TRIPLE, and the emulator
# loads programs from there, so programs built here, and their tests, run
# on this machine under qemu-user.
set(quorvel_linux_toolchain "${CMAKE_PARENT_LIST_FILE}")
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
quorvel_target_of_toolchain(quorvel_linux_target "${quorvel_linux_toolchain}")
if(NOT quorvel_linux_target)
  message(FATAL_ERROR "${quorvel_linux_toolchain} is the toolchain file of no build in targets.txt")
endif()
quorvel_read_targets()
set(QUORVEL_DEBIAN_ARCHITECTURE "${QUORVEL_TARGET_${quorvel_linux_target}_DEB}")

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${QUORVEL_LINUX_PROCESSOR})

set(CMAKE_C_COMPILER ${QUORVEL_LINUX_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${QUORVEL_LINUX_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${QUORVEL_LINUX_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The kernel here does not start a foreign program by itself, so the tests
# start every program of the build through this, which they are told of
# (see tests/support/programs_under_test.h).
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVEL_TARGET_${quorvel_linux_target}_EMULATOR}
                                  -L /usr/${QUORVEL_LINUX_TRIPLE})
if(QUORVEL_LINUX_EMULATED_CPU)
  list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -cpu ${QUORVEL_LINUX_EMULATED_CPU})
endif()
