# Cross-building for Linux on 64-bit ARM with Debian's aarch64-linux-gnu
# cross-compiler (its emulator and Debian architecture: its row of
# targets.txt).
set(QUORVEL_LINUX_TRIPLE aarch64-linux-gnu)
set(QUORVEL_LINUX_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
