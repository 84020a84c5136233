# Building for DOS: real-mode code for a 386 or later from clang, linked by
# GNU ld into a flat .COM image with the project's own linker script and
# start-up routine. There is no C library; the headers used (<cstdint>,
# <string_view>, <span>, header-only) are Debian's 32-bit libstdc++ ones.
# Programs built here run under DOSBox when the tests run (see
# run/dosbox-run).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(QUORVEL_DOS ON)

include(${CMAKE_CURRENT_LIST_DIR}/clang.cmake)
# Only static libraries can be linked without the program's own script.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# -march=i386: without it clang emits CMOV, which not every 386-class CPU
# (nor DOSBox's) has. The glibc headers that libstdc++'s pull in live in the
# multiarch directory, which serves 32-bit code as well. (Also what
# quorvel_add_cross_build, in cross_build.cmake, tries them with.)
set(QUORVEL_DOS_CXX_FLAGS
    -m16 -march=i386 -ffreestanding -fno-asynchronous-unwind-tables -fno-pic -fno-pie
    -fno-threadsafe-statics -fno-stack-protector -ffunction-sections -fdata-sections
    -idirafter /usr/include/x86_64-linux-gnu)
list(JOIN QUORVEL_DOS_CXX_FLAGS " " CMAKE_CXX_FLAGS_INIT)
# Small before fast: the whole program is one 64 KiB segment. (The _INIT
# variables would only come before the compiler's own -O2.)
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG" CACHE STRING "Flags for Release builds")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-Os -g -DNDEBUG" CACHE STRING "Flags for RelWithDebInfo builds")

# The build types it takes: the optimised ones (MinSizeRel is -Os
# already). A call of DOS or the BIOS (platform/dos/dos_calls.h) is one asm
# statement that takes six of the 386's eight registers; unoptimised,
# clang keeps EBP for the frame pointer and wants one more for the address
# the results go back to, and fails with "inline assembly requires more
# registers than available". The top-level CMakeLists.txt refuses any
# other type, and quorvel_add_cross_build (cross_build.cmake) leaves the
# DOS build out of a build of another type.
set(QUORVEL_BUILD_TYPES Release RelWithDebInfo MinSizeRel)

set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-m16 -nostdlib -static -fuse-ld=bfd -Wl,--gc-sections \
-Wl,-T,${CMAKE_CURRENT_LIST_DIR}/../src/platform/dos/com.ld")
set(CMAKE_EXECUTABLE_SUFFIX_CXX .COM)

# DOS programs built here run under DOSBox, in a directory of the build
# tree mounted as drive C.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/run/dosbox-run")
