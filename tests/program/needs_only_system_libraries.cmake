# Fails when a program needs a shared library other than the system's own:
#   -DPROGRAM= [-DOBJDUMP=]
# A Linux program (read with readelf) may need the C library and the
# dynamic loader alone: start-up cost grows with every library loaded. A
# Windows program (read with the OBJDUMP of its toolchain) may import the
# system's DLLs alone: a DLL of the compiler's (its C++ library, its
# threads) is not on a user's machine, and the program would not start
# there.
if(OBJDUMP)
  set(read "${OBJDUMP}" -p)
  set(entry_pattern "DLL Name: [^\n]*")
  set(allowed "DLL Name: (KERNEL32|msvcrt)\\.dll$")
  set(libraries "the system's DLLs")
else()
  set(read readelf --dynamic)
  set(entry_pattern "Shared library: \\[[^]]*\\]")
  # The loader is ld-linux-CPU.so.N on most CPUs, ld64.so.1 on s390x.
  set(allowed "\\[(libc\\.so\\.[0-9]+|ld-linux[^]]*|ld64\\.so\\.[0-9]+)\\]")
  set(libraries "the C library")
endif()
execute_process(COMMAND ${read} "${PROGRAM}" OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${read} failed on ${PROGRAM}")
endif()
string(REGEX MATCHALL "${entry_pattern}" needed "${headers}")
foreach(entry IN LISTS needed)
  if(NOT entry MATCHES "${allowed}")
    message(FATAL_ERROR "${PROGRAM} needs more than ${libraries}: ${entry}")
  endif()
endforeach()
message(STATUS "${PROGRAM}: ${needed}")
