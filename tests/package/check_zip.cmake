# Checks a zip for Windows or DOS as its user gets it: exactly the program
# and README.TXT at the top level, a README.TXT that any console shows
# right (7-bit ASCII, CR LF line ends, at most 79 columns) and that says
# how to set RA, the exit statuses and the file format; for DOS, 8.3 names
# stored with MS-DOS attributes, and a .COM program that fits its segment.
# Under Wine or DOSBox, the program must list the example schedule as
# committed.
#   -DARCHIVE= -DPROGRAM=name -DWORK_DIR= [-DDOS=ON]
#   [-DWINE_RUN= -DWINE_PREFIX= -DSOURCE_DIR=] [-DDOSBOX_RUN= -DSOURCE_DIR=]
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf "${ARCHIVE}" OUTPUT_VARIABLE listing
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${ARCHIVE} cannot be read")
endif()
string(REGEX MATCHALL "[^\n]+" names "${listing}")
list(SORT names)
set(expected_names "${PROGRAM}" README.TXT)
list(SORT expected_names)
if(NOT names STREQUAL expected_names)
  message(FATAL_ERROR "${ARCHIVE} holds '${names}', not '${expected_names}'")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${ARCHIVE}" WORKING_DIRECTORY "${WORK_DIR}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${ARCHIVE} cannot be unpacked")
endif()

# README.TXT, first as hexadecimal pairs so that a pattern cannot match
# across a byte boundary: printable ASCII, and CR only before LF, LF only
# after CR.
file(READ "${WORK_DIR}/README.TXT" readme_hex HEX)
if(NOT readme_hex MATCHES "^(0d0a|[2-6][0-9a-f]|7[0-9a-e])+$")
  message(FATAL_ERROR "README.TXT has bytes other than printable 7-bit ASCII and CR LF")
endif()
if(NOT readme_hex MATCHES "0d0a$")
  message(FATAL_ERROR "README.TXT does not end with a line end")
endif()
# Read as text, the line ends come without their CR.
file(READ "${WORK_DIR}/README.TXT" readme)
string(REPLACE ";" "," readme_lines "${readme}")
string(REPLACE "\n" ";" readme_lines "${readme_lines}")
foreach(line IN LISTS readme_lines)
  string(LENGTH "${line}" length)
  if(length GREATER 79)
    message(FATAL_ERROR "README.TXT has a line of ${length} columns: ${line}")
  endif()
endforeach()
foreach(topic "SET RA=C:\\\\HOST" "Exit statuses" "ReadERROR" "Runtime error 100" "The file EVENTS.RA"
              "STA Start EL  SMTWTFS Forced  Last Run")
  string(TOUPPER "${topic}" topic_pattern)
  string(TOUPPER "${readme}" upper_readme)
  if(NOT upper_readme MATCHES "${topic_pattern}")
    message(FATAL_ERROR "README.TXT does not say '${topic}'")
  endif()
endforeach()

# The program.
file(SIZE "${WORK_DIR}/${PROGRAM}" program_size)
file(READ "${WORK_DIR}/${PROGRAM}" program_start LIMIT 2 HEX)
if(PROGRAM MATCHES "\\.COM$")
  # Loaded at offset 100h of one 64 KiB segment, with room for the stack.
  if(program_size GREATER 65280 OR program_start STREQUAL "4d5a")
    message(FATAL_ERROR "${PROGRAM} (${program_size} bytes) is not a .COM program")
  endif()
elseif(NOT program_start STREQUAL "4d5a")
  message(FATAL_ERROR "${PROGRAM} is not an .EXE program")
endif()

if(WINE_RUN)
  string(REPLACE "/" "\\" examples "Z:${SOURCE_DIR}/examples")
  # Standard error holds only Wine's own errors, shown when the run fails.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "RA=${examples}" WINEDEBUG=fixme-all
                          "${WINE_RUN}" "${WINE_PREFIX}" "${WORK_DIR}/${PROGRAM}"
                  OUTPUT_FILE "${WORK_DIR}/listing.txt" ERROR_VARIABLE wine_said
                  RESULT_VARIABLE status)
  file(SHA256 "${WORK_DIR}/listing.txt" listing)
  file(SHA256 "${SOURCE_DIR}/examples/listing.txt" committed_listing)
  if(NOT status EQUAL 0 OR NOT listing STREQUAL committed_listing)
    message(FATAL_ERROR "under Wine, ${PROGRAM} from the zip ended with ${status} and listed "
                        "${WORK_DIR}/listing.txt, not examples/listing.txt\n"
                        "Wine said: ${wine_said}")
  endif()
  message(STATUS "under Wine, ${PROGRAM} from the zip lists examples/events.ra as examples/listing.txt")
endif()

if(DOSBOX_RUN)
  # EVENTS.RA in the current directory of drive C:, as RA is not set there.
  set(drive "${WORK_DIR}/drive")
  file(MAKE_DIRECTORY "${drive}")
  file(COPY_FILE "${SOURCE_DIR}/examples/events.ra" "${drive}/EVENTS.RA")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "QUORVEL_DOS_DRIVE=${drive}"
                          "${DOSBOX_RUN}" "${WORK_DIR}/${PROGRAM}"
                  OUTPUT_FILE "${WORK_DIR}/listing.txt" RESULT_VARIABLE status)
  file(SHA256 "${WORK_DIR}/listing.txt" listing)
  file(SHA256 "${SOURCE_DIR}/examples/listing.txt" committed_listing)
  if(NOT status EQUAL 0 OR NOT listing STREQUAL committed_listing)
    message(FATAL_ERROR "under DOSBox, ${PROGRAM} from the zip ended with ${status} and listed "
                        "${WORK_DIR}/listing.txt, not examples/listing.txt")
  endif()
  message(STATUS "under DOSBox, ${PROGRAM} from the zip lists examples/events.ra as examples/listing.txt")
endif()

if(DOS)
  foreach(name IN LISTS names)
    # Upper-case letters, digits and underscores: up to 8, a dot, up to 3.
    string(REGEX MATCH "^([A-Z0-9_]+)(\\.([A-Z0-9_]+))?$" short_name "${name}")
    string(LENGTH "${CMAKE_MATCH_1}" base_length)
    string(LENGTH "${CMAKE_MATCH_3}" extension_length)
    if(NOT short_name OR base_length GREATER 8 OR extension_length GREATER 3)
      message(FATAL_ERROR "${name} is not an 8.3 name")
    endif()
  endforeach()
  # "Version made by" of each entry of the central directory: its high
  # byte is the system whose attributes the entry holds, 0 for MS-DOS.
  file(READ "${ARCHIVE}" archive_hex HEX)
  string(REGEX MATCHALL "504b0102..(..)" made_by "${archive_hex}")
  list(LENGTH made_by entries)
  list(LENGTH names expected_entries)
  foreach(entry IN LISTS made_by)
    if(NOT entry MATCHES "00$")
      message(FATAL_ERROR "an entry of ${ARCHIVE} holds attributes of another system: ${entry}")
    endif()
  endforeach()
  if(NOT entries EQUAL expected_entries)
    message(FATAL_ERROR "${ARCHIVE}: ${entries} entries in the central directory, not ${expected_entries}")
  endif()
endif()
list(LENGTH readme_lines line_count)
message(STATUS "${ARCHIVE}: ${names}, a README.TXT of ${line_count} lines")
