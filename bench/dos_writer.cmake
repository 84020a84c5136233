# The record writer on DOS against the listing, under DOSBox, timed inside
# DOS by the BIOS clock (MKTEST.COM's tick count, 55 ms a tick) less an
# empty run of each: QUORVEL.COM listing EVENTS events to a file,
# MKEVENTS.COM --dump of them to a file, and MKEVENTS.COM -o from that
# text. Each run RUNS times, in one DOSBox run; the least of each counts.
# A benchmark to read, not a timed test. From the top of the source tree,
# after the DOS build (build/dos) and a native one (for its writer):
#   cmake -DDOS_DIR=build/dos -DWRITER=build/native/quorvel-make-events \
#         -DWORK_DIR=/tmp/dos-bench [-DEVENTS=20000] [-DRUNS=3] -P bench/dos_writer.cmake
if(NOT EVENTS)
  set(EVENTS 20000)
endif()
if(NOT RUNS)
  set(RUNS 3)
endif()
get_filename_component(source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(drive "${WORK_DIR}/drive")
set(programs "${WORK_DIR}/programs")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${drive}/E" "${programs}")
foreach(program MKTEST.COM MKEVENTS.COM QUORVEL.COM)
  file(COPY_FILE "${DOS_DIR}/${program}" "${programs}/${program}")
endforeach()

# The example's eight lines, over and over, made into records by the
# POSIX writer.
file(STRINGS "${source_dir}/examples/schedule.txt" example REGEX "^[0-9]")
list(LENGTH example per_copy)
math(EXPR copies "(${EVENTS} + ${per_copy} - 1) / ${per_copy}")
string(JOIN "\n" block ${example})
set(text "")
foreach(i RANGE 1 ${copies})
  string(APPEND text "${block}\n")
endforeach()
file(WRITE "${WORK_DIR}/SCHEDULE.TXT" "${text}")
execute_process(COMMAND "${WRITER}" -o "${drive}/EVENTS.RA" "${WORK_DIR}/SCHEDULE.TXT"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the POSIX writer could not make the records")
endif()
# Cut to EVENTS records.
math(EXPR size "${EVENTS} * 19")
execute_process(COMMAND truncate -s ${size} "${drive}/EVENTS.RA")
file(SIZE "${drive}/EVENTS.RA" size)
math(EXPR events "${size} / 19")
file(WRITE "${drive}/E/EVENTS.RA" "")
file(WRITE "${drive}/E/EMPTY.TXT" "")

# CYCLES, when given, fixes DOSBox's speed (instructions a millisecond)
# instead of its maximum, for a steadier tick count.
set(batch "@ECHO OFF\r\nC:\r\n")
if(CYCLES)
  string(APPEND batch "CONFIG -set \"cpu cycles=fixed ${CYCLES}\"\r\n")
endif()
foreach(run RANGE 1 ${RUNS})
  string(APPEND batch
    "SET RA=C:\\E\r\nD:\\MKTEST QE${run} 0 0 0 0 - D:\\QUORVEL.COM\r\n"
    "SET RA=C:\\\r\nD:\\MKTEST QL${run} 0 0 0 0 - D:\\QUORVEL.COM\r\n"
    "D:\\MKTEST DE${run} 0 0 0 0 - D:\\MKEVENTS.COM --dump E\\EVENTS.RA\r\n"
    "D:\\MKTEST DL${run} 0 0 0 0 - D:\\MKEVENTS.COM --dump EVENTS.RA\r\n"
    "D:\\MKTEST ME${run} 0 0 0 0 - D:\\MKEVENTS.COM -o E\\NEW${run}.RA E\\EMPTY.TXT\r\n"
    "D:\\MKTEST ML${run} 0 0 0 0 - D:\\MKEVENTS.COM -o NEW${run}.RA DL1.OUT\r\n")
endforeach()
file(WRITE "${programs}/BENCH.BAT" "${batch}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "QUORVEL_DOS_DRIVE=${drive}"
                        "QUORVEL_DOS_THROUGH=CALL" "${source_dir}/cmake/run/dosbox-run"
                        "${programs}/BENCH.BAT")

# The least tick count of the runs named PREFIX1 to PREFIXn.
function(least prefix variable)
  set(best 100000)
  foreach(run RANGE 1 ${RUNS})
    file(READ "${drive}/${prefix}${run}.ST" st)
    if(NOT st MATCHES "^([0-9]+) [0-9A-F]+ ([0-9]+)")
      message(FATAL_ERROR "${prefix}${run} left no tick count")
    endif()
    math(EXPR ticks "${CMAKE_MATCH_2}")
    if(ticks LESS best)
      set(best ${ticks})
    endif()
  endforeach()
  set(${variable} ${best} PARENT_SCOPE)
endfunction()
foreach(prefix QE QL DE DL ME ML)
  least(${prefix} ${prefix})
endforeach()
file(SHA256 "${drive}/EVENTS.RA" listed)
file(SHA256 "${drive}/NEW1.RA" made)
if(NOT listed STREQUAL made)
  message(FATAL_ERROR "-o from the dump did not make the same records")
endif()
math(EXPR list_ticks "${QL} - ${QE}")
math(EXPR dump_ticks "${DL} - ${DE}")
math(EXPR make_ticks "${ML} - ${ME}")
message("${events} events, least of ${RUNS} runs, BIOS ticks (55 ms) less an empty run:")
message("  QUORVEL.COM to a file  ${list_ticks} (${QL} - ${QE})")
message("  MKEVENTS --dump        ${dump_ticks} (${DL} - ${DE})")
message("  MKEVENTS -o            ${make_ticks} (${ML} - ${ME})")
