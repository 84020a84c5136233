# Checks a zip for Windows or DOS as its user gets it: exactly the program,
# README.TXT and LICENSE.TXT (at the top level unless told where), the
# example EVENTS.RA where one is named, the record writer and the example's
# text where the writer is named, and any other files named; a README.TXT
# that any console shows right (7-bit ASCII, CR LF line ends, at most 79
# columns) and that says how to set RA, the exit statuses, the file format
# and the example's listing; the licence of the source tree; for DOS, 8.3
# names stored with MS-DOS attributes, and a .COM program that fits its
# segment. Under Wine or DOSBox, the program must list the example (the
# zip's, or else the committed one) as committed, and the listing must be
# the one README.TXT shows; under Wine, the zip's record writer must make
# the example from its text. The other .TXT and .LSM files must be text like
# README.TXT; an LSM file, the description of a FreeDOS package, must have
# the fields FreeDOS reads. With the DOS program's linker map, README.TXT
# must say the memory that the program says it needs. check_readme_tables.cmake
# holds README.TXT to the manual pages and to the zip's program and example;
# with the map, README.md, docs/dos.md and quorvel.1 must say the same need.
#   -DARCHIVE= -DPROGRAM=name -DWORK_DIR= -DSOURCE_DIR= [-DEXAMPLE=name] [-DWRITER=name] [-DDOS=ON]
#   [-DREADME=name] [-DLICENCE=name] [-DOTHER_FILES=name,...] [-DLSM=name -DVERSION=] [-DDOS_MAP=]
#   [-DWRITER_MAP=]
#   [-DWINE_RUN= -DWINE_PREFIX=] [-DDOSBOX_RUN=]
cmake_minimum_required(VERSION 3.25)
include("${SOURCE_DIR}/cmake/crlf_text.cmake")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

if(NOT README)
  set(README README.TXT)
endif()
if(NOT LICENCE)
  set(LICENCE LICENSE.TXT)
endif()
string(REPLACE "," ";" OTHER_FILES "${OTHER_FILES}")

# Printable 7-bit ASCII in lines of at most 79 columns, each ending in CR
# LF. First as hexadecimal pairs, so that a pattern cannot match across a
# byte boundary: CR only before LF, LF only after CR.
function(check_text name)
  file(READ "${WORK_DIR}/${name}" text_hex HEX)
  if(NOT text_hex MATCHES "^(0d0a|[2-6][0-9a-f]|7[0-9a-e])+$")
    message(FATAL_ERROR "${name} has bytes other than printable 7-bit ASCII and CR LF")
  endif()
  if(NOT text_hex MATCHES "0d0a$")
    message(FATAL_ERROR "${name} does not end with a line end")
  endif()
  # Read as text, the line ends come without their CR.
  file(READ "${WORK_DIR}/${name}" text)
  string(REPLACE ";" "," lines "${text}")
  string(REPLACE "\n" ";" lines "${lines}")
  foreach(line IN LISTS lines)
    string(LENGTH "${line}" length)
    if(length GREATER 79)
      message(FATAL_ERROR "${name} has a line of ${length} columns: ${line}")
    endif()
  endforeach()
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf "${ARCHIVE}" OUTPUT_VARIABLE listing
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${ARCHIVE} cannot be read")
endif()
string(REGEX MATCHALL "[^\n]+" names "${listing}")
list(SORT names)
set(expected_names "${PROGRAM}" "${README}" "${LICENCE}" ${EXAMPLE} ${OTHER_FILES})
# The example's text lies beside the example.
set(schedule EXAMPLE/SCHEDULE.TXT)
if(EXAMPLE)
  get_filename_component(example_folder "${EXAMPLE}" DIRECTORY)
  set(schedule "${example_folder}/SCHEDULE.TXT")
endif()
if(WRITER)
  list(APPEND expected_names "${WRITER}" "${schedule}")
endif()
list(SORT expected_names)
if(NOT names STREQUAL expected_names)
  message(FATAL_ERROR "${ARCHIVE} holds '${names}', not '${expected_names}'")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${ARCHIVE}" WORKING_DIRECTORY "${WORK_DIR}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${ARCHIVE} cannot be unpacked")
endif()

# The files taken from the source tree: the licence and the example's text
# with CR LF line ends, the example as it is.
# file(READ) drops the CR of a CR LF, so the bytes are compared by their
# hashes, with the expected file written out.
function(check_same_as_source name source)
  file(READ "${SOURCE_DIR}/${source}" text)
  string(MAKE_C_IDENTIFIER "${name}" expected_name)
  quorvel_write_crlf_text("${WORK_DIR}/expected/${expected_name}" "${text}")
  file(SHA256 "${WORK_DIR}/expected/${expected_name}" expected)
  file(SHA256 "${WORK_DIR}/${name}" got)
  if(NOT got STREQUAL expected)
    message(FATAL_ERROR "${name} in ${ARCHIVE} is not ${source} of the source tree")
  endif()
endfunction()
check_same_as_source("${LICENCE}" LICENSE)
file(SHA256 "${SOURCE_DIR}/examples/events.ra" committed_example)
if(EXAMPLE)
  set(example "${WORK_DIR}/${EXAMPLE}")
  file(SHA256 "${example}" zip_example)
  if(NOT zip_example STREQUAL committed_example)
    message(FATAL_ERROR "${EXAMPLE} in ${ARCHIVE} is not examples/events.ra")
  endif()
else()
  set(example "${SOURCE_DIR}/examples/events.ra")
endif()
if(WRITER)
  check_same_as_source("${schedule}" examples/schedule.txt)
endif()

check_text("${README}")
foreach(name IN LISTS OTHER_FILES)
  if(name MATCHES "\\.(TXT|LSM)$")
    check_text("${name}")
  endif()
endforeach()
file(READ "${WORK_DIR}/${README}" readme)
string(REPLACE ";" "," readme_lines "${readme}")
string(REPLACE "\n" ";" readme_lines "${readme_lines}")
foreach(topic "SET RA=C:\\\\HOST" "Exit statuses" "ReadERROR" "Runtime error 100" "The file EVENTS.RA"
              "STA Start EL  SMTWTFS Forced  Last Run" "LICENSE\\.TXT")
  string(TOUPPER "${topic}" topic_pattern)
  string(TOUPPER "${readme}" upper_readme)
  if(NOT upper_readme MATCHES "${topic_pattern}")
    message(FATAL_ERROR "${README} does not say '${topic}'")
  endif()
endforeach()

# The example's listing, as README.TXT shows it: each line indented by four
# (both read as text, without their CRs).
function(check_readme_shows listing_file)
  file(READ "${listing_file}" shown)
  string(REGEX REPLACE "\n$" "" shown "${shown}")
  string(REPLACE "\n" "\n    " shown "    ${shown}")
  file(READ "${WORK_DIR}/${README}" readme_text)
  string(FIND "${readme_text}" "\n${shown}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${README} does not show the listing of the example, "
                        "${listing_file}")
  endif()
endfunction()
check_readme_shows("${SOURCE_DIR}/examples/listing.txt")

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
  get_filename_component(example_dir "${example}" DIRECTORY)
  string(REPLACE "/" "\\" examples "Z:${example_dir}")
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
  message(STATUS "under Wine, ${PROGRAM} lists ${example} as examples/listing.txt")
  if(WRITER)
    string(REPLACE "/" "\\" made "Z:${WORK_DIR}/made.ra")
    string(REPLACE "/" "\\" schedule "Z:${WORK_DIR}/EXAMPLE/SCHEDULE.TXT")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEDEBUG=fixme-all
                            "${WINE_RUN}" "${WINE_PREFIX}" "${WORK_DIR}/${WRITER}" -o "${made}"
                            "${schedule}"
                    ERROR_VARIABLE writer_said RESULT_VARIABLE status)
    file(SHA256 "${WORK_DIR}/made.ra" made_example)
    if(NOT status EQUAL 0 OR NOT made_example STREQUAL committed_example)
      message(FATAL_ERROR "under Wine, ${WRITER} from the zip ended with ${status} and did not "
                          "make EXAMPLE/EVENTS.RA from EXAMPLE/SCHEDULE.TXT: ${writer_said}")
    endif()
    message(STATUS "under Wine, ${WRITER} makes EXAMPLE/EVENTS.RA from EXAMPLE/SCHEDULE.TXT")
  endif()
endif()

if(DOSBOX_RUN)
  # EVENTS.RA in the current directory of drive C:, as RA is not set there.
  set(drive "${WORK_DIR}/drive")
  file(MAKE_DIRECTORY "${drive}")
  file(COPY_FILE "${example}" "${drive}/EVENTS.RA")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "QUORVEL_DOS_DRIVE=${drive}"
                          "${DOSBOX_RUN}" "${WORK_DIR}/${PROGRAM}"
                  OUTPUT_FILE "${WORK_DIR}/listing.txt" RESULT_VARIABLE status)
  file(SHA256 "${WORK_DIR}/listing.txt" listing)
  file(SHA256 "${SOURCE_DIR}/examples/listing.txt" committed_listing)
  if(NOT status EQUAL 0 OR NOT listing STREQUAL committed_listing)
    message(FATAL_ERROR "under DOSBox, ${PROGRAM} from the zip ended with ${status} and listed "
                        "${WORK_DIR}/listing.txt, not examples/listing.txt")
  endif()
  message(STATUS "under DOSBox, ${PROGRAM} lists ${example} as examples/listing.txt")
  if(WRITER)
    file(COPY_FILE "${WORK_DIR}/${schedule}" "${drive}/SCHEDULE.TXT")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env "QUORVEL_DOS_DRIVE=${drive}"
                            "${DOSBOX_RUN}" "${WORK_DIR}/${WRITER}" -o MADE.RA SCHEDULE.TXT
                    RESULT_VARIABLE status)
    file(SHA256 "${drive}/MADE.RA" made_example)
    if(NOT status EQUAL 0 OR NOT made_example STREQUAL committed_example)
      message(FATAL_ERROR "under DOSBox, ${WRITER} from the zip ended with ${status} and did not "
                          "make ${example} from ${schedule}")
    endif()
    message(STATUS "under DOSBox, ${WRITER} makes ${example} from ${schedule}")
  endif()
endif()

if(DOS)
  foreach(name IN LISTS names)
    # Upper-case letters, digits and underscores: up to 8, a dot, up to 3;
    # each folder's name too.
    string(REPLACE "/" ";" parts "${name}")
    foreach(part IN LISTS parts)
      string(REGEX MATCH "^([A-Z0-9_]+)(\\.([A-Z0-9_]+))?$" short_name "${part}")
      string(LENGTH "${CMAKE_MATCH_1}" base_length)
      string(LENGTH "${CMAKE_MATCH_3}" extension_length)
      if(NOT short_name OR base_length GREATER 8 OR extension_length GREATER 3)
        message(FATAL_ERROR "${name} is not made of 8.3 names")
      endif()
    endforeach()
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
# The memory a DOS program needs, as the linker worked it out in MAP.
function(memory_in_map map variable)
  file(STRINGS "${map}" need_line REGEX "quorvel_memory_kib = " LIMIT_COUNT 1)
  if(NOT need_line MATCHES "0x([0-9a-f]+) +quorvel_memory_kib = ")
    message(FATAL_ERROR "${map} does not say the memory its program needs")
  endif()
  math(EXPR need_kib "0x${CMAKE_MATCH_1}" OUTPUT_FORMAT DECIMAL)
  set(${variable} ${need_kib} PARENT_SCOPE)
endfunction()

# Every saying of PATTERN in each of the DOCUMENTS gives NEED_KIB, and each
# has one at least.
function(sayings_give need_kib what pattern)
  foreach(document IN LISTS ARGN)
    file(READ "${document}" text)
    string(REGEX REPLACE "[ \n]+" " " text "${text}")
    string(REGEX MATCHALL "${pattern}" sayings "${text}")
    if(NOT sayings)
      message(FATAL_ERROR "${document} does not say the memory ${what} needs")
    endif()
    foreach(saying IN LISTS sayings)
      string(REGEX MATCH "[0-9]+" said "${saying}")
      if(NOT said EQUAL need_kib)
        message(FATAL_ERROR "${document} says '${saying}': ${what} needs ${need_kib} KB")
      endif()
    endforeach()
  endforeach()
endfunction()

if(DOS_MAP)
  # The memory the README says the program needs is what the linker worked
  # out for it.
  memory_in_map("${DOS_MAP}" need_kib)
  if(NOT readme MATCHES "Quorvel needs ${need_kib} KB of free memory\\."
     OR NOT readme MATCHES "with[ \n]${need_kib} KB of free memory")
    message(FATAL_ERROR "${README} does not say the ${need_kib} KB the program needs")
  endif()
  # The documents of the source tree say the same number wherever they say
  # what the DOS program needs.
  sayings_give(${need_kib} "the DOS program"
               "([0-9]+) KB (of )?free|block of ([0-9]+) KiB|needed is the ([0-9]+) KiB"
               "${SOURCE_DIR}/README.md" "${SOURCE_DIR}/docs/dos.md" "${SOURCE_DIR}/docs/quorvel.1")
endif()
if(WRITER_MAP)
  # The record writer's, in README.TXT, its manual page and docs/dos.md.
  memory_in_map("${WRITER_MAP}" need_kib)
  sayings_give(${need_kib} "MKEVENTS.COM" "MKEVENTS\\.COM needs ([0-9]+) KB" "${WORK_DIR}/${README}"
               "${SOURCE_DIR}/docs/dos.md" "${SOURCE_DIR}/docs/quorvel-make-events.1")
endif()
if(LSM)
  # Between "Begin3" and "End", one field a line, "Name: value"; a value
  # may go on in lines that begin with blanks. FreeDOS needs these.
  file(STRINGS "${WORK_DIR}/${LSM}" lsm_lines)
  list(GET lsm_lines 0 first_line)
  list(GET lsm_lines -1 last_line)
  string(STRIP "${first_line}" first_line)
  string(STRIP "${last_line}" last_line)
  if(NOT first_line STREQUAL "Begin3" OR NOT last_line STREQUAL "End")
    message(FATAL_ERROR "${LSM} does not run from Begin3 to End")
  endif()
  file(READ "${WORK_DIR}/${LSM}" lsm)
  foreach(field "Title: +Quorvel" "Version: +${VERSION}"
                "Entered-date: +[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]" "Description: +[^ ]"
                "Author: +[^ ]" "Maintained-by: +[^ ]" "Primary-site: +[^ ]" "Platforms: +DOS"
                "Copying-policy: +[^ ]")
    string(REPLACE "." "\\." field_pattern "${field}")
    if(NOT lsm MATCHES "\n${field_pattern}")
      message(FATAL_ERROR "${LSM} has no field '${field}'")
    endif()
  endforeach()
  foreach(line IN LISTS lsm_lines)
    if(NOT line MATCHES "^(Begin3|End|[A-Z][A-Za-z-]*: .*| +[^ ].*)\r?$")
      message(FATAL_ERROR "${LSM} has a line that is not a field: ${line}")
    endif()
  endforeach()
endif()
# The reference tables, the Windows it runs on, the example it names.
include("${CMAKE_CURRENT_LIST_DIR}/check_readme_tables.cmake")

list(LENGTH readme_lines line_count)
message(STATUS "${ARCHIVE}: ${names}, a ${README} of ${line_count} lines")
