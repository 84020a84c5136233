# Part of check_zip.cmake: holds a zip's README.TXT to what is true of that
# zip and to the manual pages, the one home of its reference tables.
#  - The exit statuses of the zip's system, the report's locations and the
#    record's layout are those of quorvel.1 and events.ra.5, as
#    packaging/readme_tables.cmake makes them from the pages.
#  - The record writer's exit statuses, where the zip holds the writer, are
#    the ones quorvel-make-events.1 lists.
#  - A Windows README.TXT names the Windows its program's PE header asks
#    for, and the program's width: 64-bit Windows for an x86-64 program,
#    32-bit or 64-bit Windows for an x86 one.
#  - README.TXT names the zip's example where it lies, or no example at all.
# Uses the variables of check_zip.cmake: WORK_DIR, README, PROGRAM, EXAMPLE,
# WRITER, DOS, SOURCE_DIR, and `readme`, README.TXT's text.
include("${SOURCE_DIR}/packaging/readme_tables.cmake")
string(REPLACE "\r\n" "\n" readme_text "${readme}")
if(DOS)
  set(system dos)
else()
  set(system windows)
endif()

quorvel_readme_exit_statuses("${SOURCE_DIR}/docs/quorvel.1" ${system} statuses)
quorvel_readme_locations("${SOURCE_DIR}/docs/quorvel.1" locations)
quorvel_readme_record_table("${SOURCE_DIR}/docs/events.ra.5" record_table)
foreach(table statuses locations record_table)
  string(FIND "${readme_text}" "\n${${table}}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${README} does not hold the ${table} of the manual pages, which are:\n"
                        "${${table}}")
  endif()
endforeach()

if(WRITER)
  # The tags of the writer's EXIT STATUS, against the numbers of the list
  # after "quorvel-make-events ends with:".
  quorvel_readme_page_lines("${SOURCE_DIR}/docs/quorvel-make-events.1" page_lines)
  quorvel_readme_section("${page_lines}" "EXIT STATUS" section)
  set(page_statuses "")
  set(after_tp FALSE)
  foreach(line IN LISTS section)
    if(after_tp AND line MATCHES "^\\.B ([0-9]+)$")
      list(APPEND page_statuses "${CMAKE_MATCH_1}")
    endif()
    set(after_tp FALSE)
    if(line STREQUAL ".TP")
      set(after_tp TRUE)
    endif()
  endforeach()
  # The writer is MKEVENTS on DOS.
  if(NOT readme_text MATCHES "(quorvel-make-events|MKEVENTS) ends with( \\(ERRORLEVEL\\))?:\n\n(( +[0-9]+  [^\n]+\n)+)")
    message(FATAL_ERROR "${README} does not list the exit statuses of quorvel-make-events")
  endif()
  string(REGEX MATCHALL "\n +[0-9]+  " readme_statuses "\n${CMAKE_MATCH_3}")
  list(TRANSFORM readme_statuses STRIP)
  if(NOT readme_statuses STREQUAL page_statuses)
    message(FATAL_ERROR "${README} gives quorvel-make-events the exit statuses '${readme_statuses}', "
                        "its manual page '${page_statuses}'")
  endif()
endif()

if(NOT DOS)
  # The PE header: its offset at 3Ch; the machine 4 bytes into it; the
  # operating system's version 40 bytes into the optional header, which
  # begins 24 bytes into it (in PE32 and PE32+ alike).
  file(READ "${WORK_DIR}/${PROGRAM}" pe_offset OFFSET 60 LIMIT 4 HEX)
  string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" pe_offset "${pe_offset}")
  math(EXPR pe_offset "0x${pe_offset}")
  math(EXPR machine_offset "${pe_offset} + 4")
  math(EXPR version_offset "${pe_offset} + 24 + 40")
  file(READ "${WORK_DIR}/${PROGRAM}" machine OFFSET ${machine_offset} LIMIT 2 HEX)
  file(READ "${WORK_DIR}/${PROGRAM}" version OFFSET ${version_offset} LIMIT 4 HEX)
  string(REGEX REPLACE "(..)(..)(..)(..)" "\\2\\1;\\4\\3" version "${version}")
  list(GET version 0 major)
  list(GET version 1 minor)
  math(EXPR major "0x${major}")
  math(EXPR minor "0x${minor}")
  set(names "5.0=2000" "5.1=XP" "5.2=XP" "6.0=Vista" "6.1=7" "6.2=8" "6.3=8.1" "10.0=10")
  set(windows_name "")
  foreach(name IN LISTS names)
    if(name MATCHES "^${major}\\.${minor}=(.+)$")
      set(windows_name "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(machine STREQUAL "6486")
    set(width "64-bit Windows")
  elseif(machine STREQUAL "4c01")
    set(width "32-bit or 64-bit Windows")
  else()
    message(FATAL_ERROR "${PROGRAM} is for no Windows this test knows: machine ${machine}")
  endif()
  string(REGEX REPLACE "[ \n]+" " " readme_words "${readme_text}")
  string(REPLACE "." "\\." version_pattern "${major}.${minor}")
  if(NOT readme_words MATCHES "${width} ${windows_name} \\(${version_pattern}\\) or later")
    message(FATAL_ERROR "${README} does not say that ${PROGRAM} runs on ${width} "
                        "${windows_name} (${major}.${minor}) or later, as its PE header says")
  endif()
endif()

# An example README.TXT names lies in the zip: in SET RA=, where the user
# is told to look for it.
if(EXAMPLE)
  get_filename_component(example_folder "${EXAMPLE}" DIRECTORY)
  string(REPLACE "/" "\\" example_folder "${example_folder}")
  string(TOUPPER "${readme_text}" upper_text)
  string(TOUPPER "${example_folder}" upper_folder)
  string(FIND "${upper_text}" "${upper_folder}\\EVENTS.RA" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${README} does not name the zip's example, ${EXAMPLE}")
  endif()
  string(REGEX MATCHALL "SET RA=[^\n]*EXAMPLE" example_settings "${upper_text}")
  foreach(setting IN LISTS example_settings)
    string(LENGTH "${upper_folder}" folder_length)
    string(LENGTH "${setting}" setting_length)
    math(EXPR tail_start "${setting_length} - ${folder_length}")
    if(tail_start LESS 0)
      message(FATAL_ERROR "${README} sets RA to an example folder the zip does not have: ${setting}")
    endif()
    string(SUBSTRING "${setting}" ${tail_start} -1 tail)
    if(NOT tail STREQUAL upper_folder)
      message(FATAL_ERROR "${README} sets RA to an example folder the zip does not have: ${setting}")
    endif()
  endforeach()
elseif(readme_text MATCHES "EXAMPLE")
  message(FATAL_ERROR "${README} names an example, and the zip holds none")
endif()
