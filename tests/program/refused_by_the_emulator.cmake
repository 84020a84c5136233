# Fails unless PROGRAM, run under the emulator, stops with Illegal
# instruction: the emulator must play a CPU that lacks its instructions.
#   -DPROGRAM= -DEMULATOR= (its words separated by spaces)
cmake_minimum_required(VERSION 3.25)
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
execute_process(COMMAND ${emulator} "${PROGRAM}" RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
if(NOT result STREQUAL "Illegal instruction")
  message(FATAL_ERROR "${EMULATOR} ran ${PROGRAM}, a newer CPU's code, to '${result}', "
                      "not to Illegal instruction: it hides that CPU's instructions")
endif()
message(STATUS "${EMULATOR} stops ${PROGRAM} with Illegal instruction")
