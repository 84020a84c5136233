# Cross-building for Linux on s390x, a big-endian 64-bit CPU, with Debian's
# s390x-linux-gnu cross-compiler (its emulator: its row of targets.txt).
set(QUORVEL_LINUX_TRIPLE s390x-linux-gnu)
set(QUORVEL_LINUX_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
