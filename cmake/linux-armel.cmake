# Cross-building for Linux on 32-bit ARM from ARMv5TE on, with floating
# point in software (Debian's armel), with Debian's arm-linux-gnueabi
# cross-compiler (its emulator and Debian architecture: its row of
# targets.txt): the build for the ARMv6 ARM1176 of the Raspberry Pi 1, Zero
# and Zero W, which cannot run armhf's ARMv7 code. Its programs run under
# the emulator as an ARM1176, so that an ARMv7 instruction in them, or in
# the C library they load, stops a test.
set(QUORVEL_LINUX_TRIPLE arm-linux-gnueabi)
set(QUORVEL_LINUX_PROCESSOR armv5te)
set(QUORVEL_LINUX_EMULATED_CPU arm1176)
set(QUORVEL_LINUX_NEXT_CPU_FLAGS -march=armv7-a)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
