# Cross-building for Linux on 64-bit RISC-V with Debian's riscv64-linux-gnu
# cross-compiler (its emulator: its row of targets.txt; Debian 12 has no
# riscv64 release, so no Debian package is made for it).
set(QUORVEL_LINUX_TRIPLE riscv64-linux-gnu)
set(QUORVEL_LINUX_PROCESSOR riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
