# Cross-building for Linux on ARMv6 and older 32-bit ARM CPUs (the
# Raspberry Pi 1, Zero and Zero W, whose ARM1176 cannot run armhf's ARMv7
# code) with Debian's arm-linux-gnueabi cross-compiler: Debian's armel,
# ARMv5TE with floating point in software (its emulator and Debian
# architecture: its row of targets.txt). Its programs run under the
# emulator as an ARM1176, so that an ARMv7 instruction in them, or in the C
# library they load, stops a test.
set(QUORVEL_LINUX_TRIPLE arm-linux-gnueabi)
set(QUORVEL_LINUX_PROCESSOR armv5te)
set(QUORVEL_LINUX_EMULATED_CPU arm1176)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
