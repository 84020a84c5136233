# Fails when the program needs a shared library other than the C library
# and the dynamic loader: start-up cost grows with every library loaded.
execute_process(COMMAND readelf --dynamic "${PROGRAM}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${PROGRAM}")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]*\\]" needed "${dynamic}")
foreach(entry IN LISTS needed)
  if(NOT entry MATCHES "\\[(libc\\.so\\.[0-9]+|ld-linux[^]]*)\\]")
    message(FATAL_ERROR "${PROGRAM} needs more than the C library: ${entry}")
  endif()
endforeach()
message(STATUS "${PROGRAM}: ${needed}")
