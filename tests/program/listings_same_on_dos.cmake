# Lists the example schedule, and every seed of the fuzzer's corpus, with
# the POSIX program and with QUORVEL.COM under DOSBox (all of them in one
# DOSBox run, through the DOS test driver's LIST mode), and fails unless
# each pair of listings and exit statuses is the same to the byte.
#   -DPOSIX_PROGRAM= -DDOS_BUILD= -DDOSBOX_RUN= -DSOURCE_DIR= -DWORK_DIR=
file(REMOVE_RECURSE "${WORK_DIR}")
set(drive "${WORK_DIR}/drive")
set(schedules "${SOURCE_DIR}/examples/events.ra")
file(GLOB seeds "${SOURCE_DIR}/fuzz/corpus/*")
list(APPEND schedules ${seeds})

set(index 0)
foreach(schedule IN LISTS schedules)
  math(EXPR index "${index} + 1")
  file(MAKE_DIRECTORY "${drive}/${index}")
  file(COPY_FILE "${schedule}" "${drive}/${index}/EVENTS.RA")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "RA=${drive}/${index}" "${POSIX_PROGRAM}"
                  OUTPUT_FILE "${WORK_DIR}/posix-${index}.txt"
                  RESULT_VARIABLE "posix_status_${index}")
endforeach()

# DOS names: C:\1 and on, each listed to DOS.TXT with its status in
# STATUS.TXT beside it.
execute_process(COMMAND ${CMAKE_COMMAND} -E env "QUORVEL_DOS_DRIVE=${drive}"
                        "${DOSBOX_RUN}" "${DOS_BUILD}/DOSTEST.COM" LIST ${index}
                RESULT_VARIABLE driver_status)
if(NOT driver_status EQUAL 0)
  message(FATAL_ERROR "the DOS test driver ended with ${driver_status}")
endif()

set(index 0)
foreach(schedule IN LISTS schedules)
  math(EXPR index "${index} + 1")
  if(NOT EXISTS "${drive}/${index}/STATUS.TXT")
    message(FATAL_ERROR "${schedule} was not listed under DOSBox; see ${drive}/${index}")
  endif()
  file(READ "${drive}/${index}/STATUS.TXT" dos_status)
  file(SHA256 "${WORK_DIR}/posix-${index}.txt" posix_listing)
  file(SHA256 "${drive}/${index}/DOS.TXT" dos_listing)
  set(posix_status "${posix_status_${index}}")
  if(NOT posix_status STREQUAL dos_status OR NOT posix_listing STREQUAL dos_listing)
    message(FATAL_ERROR "${schedule} lists differently: status ${posix_status} on POSIX, "
                        "${dos_status} on DOS; see ${WORK_DIR}")
  endif()
  message(STATUS "status ${posix_status} on both, the same listing: ${schedule}")
endforeach()

# The example's listing is the committed one, so neither can have changed
# alike. Compared by digest: file(READ) would drop the carriage returns.
file(SHA256 "${drive}/1/DOS.TXT" example_listing)
file(SHA256 "${SOURCE_DIR}/examples/listing.txt" committed_listing)
if(NOT example_listing STREQUAL committed_listing)
  message(FATAL_ERROR "the example schedule's listing on DOS is not examples/listing.txt")
endif()
