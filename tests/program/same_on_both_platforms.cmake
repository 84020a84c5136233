# Lists the example schedule, and every seed of the fuzzer's corpus, with
# the POSIX program and with the Windows one under Wine, and fails unless
# each pair of listings and exit statuses is the same to the byte.
#   -DPOSIX_PROGRAM= -DWINDOWS_PROGRAM= -DWINE_RUN= -DWINE_PREFIX=
#   -DSOURCE_DIR= -DWORK_DIR=
file(REMOVE_RECURSE "${WORK_DIR}")
set(schedules "${SOURCE_DIR}/examples/events.ra")
file(GLOB seeds "${SOURCE_DIR}/fuzz/corpus/*")
list(APPEND schedules ${seeds})

set(index 0)
foreach(schedule IN LISTS schedules)
  math(EXPR index "${index} + 1")
  set(directory "${WORK_DIR}/${index}")
  file(MAKE_DIRECTORY "${directory}")
  file(COPY_FILE "${schedule}" "${directory}/events.ra")
  string(REPLACE "/" "\\" windows_directory "Z:${directory}")

  execute_process(COMMAND ${CMAKE_COMMAND} -E env "RA=${directory}" "${POSIX_PROGRAM}"
                  OUTPUT_FILE "${directory}/posix.txt" RESULT_VARIABLE posix_status)
  # The program writes nothing to standard error, so all that comes there is
  # Wine's own errors, shown when the run fails.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "RA=${windows_directory}" WINEDEBUG=fixme-all
                          "${WINE_RUN}" "${WINE_PREFIX}" "${WINDOWS_PROGRAM}"
                  OUTPUT_FILE "${directory}/windows.txt" ERROR_VARIABLE wine_said
                  RESULT_VARIABLE windows_status)
  file(SHA256 "${directory}/posix.txt" posix_listing)
  file(SHA256 "${directory}/windows.txt" windows_listing)
  if(NOT posix_status STREQUAL windows_status OR NOT posix_listing STREQUAL windows_listing)
    message(FATAL_ERROR "${schedule} lists differently: status ${posix_status} on POSIX, "
                        "${windows_status} on Windows; see ${directory}\n"
                        "Wine said: ${wine_said}")
  endif()
  message(STATUS "status ${posix_status} on both, the same listing: ${schedule}")
endforeach()

# The example's listing is the committed one, so neither can have changed
# alike. Compared by digest: file(READ) would drop the carriage returns.
file(SHA256 "${WORK_DIR}/1/posix.txt" example_listing)
file(SHA256 "${SOURCE_DIR}/examples/listing.txt" committed_listing)
if(NOT example_listing STREQUAL committed_listing)
  message(FATAL_ERROR "the example schedule's listing is not examples/listing.txt")
endif()
