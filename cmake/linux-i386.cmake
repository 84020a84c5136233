# Cross-building for Linux on 32-bit x86 with Debian's i686-linux-gnu
# cross-compiler (its emulator and Debian architecture: its row of
# targets.txt).
set(QUORVEL_LINUX_TRIPLE i686-linux-gnu)
set(QUORVEL_LINUX_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
