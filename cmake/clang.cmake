# clang, for the builds that need it rather than the system's g++: the
# fuzzing build (libFuzzer comes with clang), whose toolchain file this is,
# and the DOS build (real-mode code), whose toolchain file includes it.
# Debian 12's clang 14 (package clang-14), or else whichever clang++ the
# PATH has. Sets QUORVEL_CLANG, and the compiler when it is found; a build
# fails without it unless QUORVEL_PROBING_TOOLCHAIN is set (by a build
# that only asks whether another could be made here).
find_program(QUORVEL_CLANG NAMES clang++-14 clang++)
if(QUORVEL_CLANG)
  set(CMAKE_CXX_COMPILER ${QUORVEL_CLANG})
elseif(NOT QUORVEL_PROBING_TOOLCHAIN)
  message(FATAL_ERROR "This build needs clang++ (Debian's clang-14)")
endif()
