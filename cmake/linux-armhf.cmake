# Cross-building for Linux on 32-bit ARM with hardware floating point (as on
# 32-bit Raspberry Pi systems) with Debian's arm-linux-gnueabihf
# cross-compiler (its emulator and Debian architecture: its row of
# targets.txt).
set(QUORVEL_LINUX_TRIPLE arm-linux-gnueabihf)
set(QUORVEL_LINUX_PROCESSOR armv7)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
