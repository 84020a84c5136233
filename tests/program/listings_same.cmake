# Lists the example schedule, and every seed of the fuzzer's corpus, with
# this machine's program and with a program built for another system or
# CPU, run under its emulator, and fails unless each pair of listings and
# exit statuses is the same to the byte.
#   -DPOSIX_PROGRAM= -DOTHER_PROGRAM= -DOTHER_RUN= (the emulator's command,
#   its words separated by spaces) -DKIND= -DSOURCE_DIR= -DWORK_DIR=
# KIND says how the other program runs: LINUX, as this one does; WINDOWS,
# under Wine, given its paths in Windows' form; DOS, under DOSBox, where
# OTHER_PROGRAM is the DOS test driver, which lists them all in one DOSBox
# run (its LIST mode): C:\1 and on, each with its EVENTS.RA, listed to
# DOS.TXT with the status in STATUS.TXT beside it.
file(REMOVE_RECURSE "${WORK_DIR}")
separate_arguments(other_run UNIX_COMMAND "${OTHER_RUN}")
set(schedules "${SOURCE_DIR}/examples/events.ra")
file(GLOB seeds "${SOURCE_DIR}/fuzz/corpus/*")
list(APPEND schedules ${seeds})
list(LENGTH schedules count)
set(file_name events.ra)
if(KIND STREQUAL "DOS")
  set(file_name EVENTS.RA)
endif()

# Each schedule in a directory of its own, WORK_DIR/1 and on, listed by
# this machine's program to posix.txt, and by the other one to other.txt.
foreach(index RANGE 1 ${count})
  math(EXPR at "${index} - 1")
  list(GET schedules ${at} schedule)
  set(directory "${WORK_DIR}/${index}")
  file(MAKE_DIRECTORY "${directory}")
  file(COPY_FILE "${schedule}" "${directory}/${file_name}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "RA=${directory}" "${POSIX_PROGRAM}"
                  OUTPUT_FILE "${directory}/posix.txt" RESULT_VARIABLE "posix_status_${index}")
  if(KIND STREQUAL "DOS")
    continue()
  endif()
  set(other_directory "${directory}")
  set(other_settings "")
  if(KIND STREQUAL "WINDOWS")
    string(REPLACE "/" "\\" other_directory "Z:${directory}")
    set(other_settings WINEDEBUG=fixme-all)
  endif()
  # The program writes nothing to standard error, so all that comes there is
  # the emulator's own errors, shown when the run fails.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "RA=${other_directory}" ${other_settings}
                          ${other_run} "${OTHER_PROGRAM}"
                  OUTPUT_FILE "${directory}/other.txt" ERROR_VARIABLE "emulator_said_${index}"
                  RESULT_VARIABLE "other_status_${index}")
endforeach()

if(KIND STREQUAL "DOS")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "QUORVEL_DOS_DRIVE=${WORK_DIR}"
                          ${other_run} "${OTHER_PROGRAM}" LIST ${count}
                  RESULT_VARIABLE driver_status)
  if(NOT driver_status EQUAL 0)
    message(FATAL_ERROR "the DOS test driver ended with ${driver_status}")
  endif()
  foreach(index RANGE 1 ${count})
    set(directory "${WORK_DIR}/${index}")
    if(NOT EXISTS "${directory}/STATUS.TXT")
      message(FATAL_ERROR "${directory}/${file_name} was not listed under DOSBox")
    endif()
    file(READ "${directory}/STATUS.TXT" "other_status_${index}")
    file(RENAME "${directory}/DOS.TXT" "${directory}/other.txt")
  endforeach()
endif()

foreach(index RANGE 1 ${count})
  math(EXPR at "${index} - 1")
  list(GET schedules ${at} schedule)
  set(directory "${WORK_DIR}/${index}")
  file(SHA256 "${directory}/posix.txt" posix_listing)
  file(SHA256 "${directory}/other.txt" other_listing)
  set(posix_status "${posix_status_${index}}")
  set(other_status "${other_status_${index}}")
  if(NOT posix_status STREQUAL other_status OR NOT posix_listing STREQUAL other_listing)
    message(FATAL_ERROR "${schedule} lists differently: status ${posix_status} here, "
                        "${other_status} from ${OTHER_PROGRAM}; see ${directory}\n"
                        "The emulator said: ${emulator_said_${index}}")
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
