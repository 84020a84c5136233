# MKEVENTS.COM under DOSBox, every case in one DOSBox run: a batch file of
# MKTEST runs (writer_runner.cpp), each with its files on drive C:, then
# the host checks what each left. The records and the dump are held byte
# for byte to the POSIX writer's from the same files, and the messages to
# its words; the replace's steps are failed one at a time through the DOS
# tests' hook, each leaving a schedule under its name and no stray file.
# Then the start-up refusals, under DOSBox's own shell, as QUORVEL.COM's
# (start_checks.cmake): an older DOS, and less memory than the linker's
# map says the writer needs.
#   -DDOSBOX_RUN= -DDOS_DIR= -DWRITER= -DEXAMPLE= -DSOURCE_DIR= -DWORK_DIR=
set(drive "${WORK_DIR}/drive")
set(programs "${WORK_DIR}/programs")
set(native "${WORK_DIR}/native")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${drive}" "${programs}" "${native}")
foreach(program MKTEST.COM MKEVENTS.COM)
  file(COPY_FILE "${DOS_DIR}/${program}" "${programs}/${program}")
endforeach()
set(cases_dir "${SOURCE_DIR}/tests/dos/writer")

# The inputs, on drive C: and beside the POSIX writer's runs alike.
function(put name from)
  file(COPY_FILE "${from}" "${drive}/${name}")
  file(COPY_FILE "${from}" "${native}/${name}")
endfunction()
put(ALL.TXT "${cases_dir}/ALL.TXT")
put(BAD.TXT "${cases_dir}/BAD.TXT")
put(EXAMPLE.RA "${EXAMPLE}")
# The same schedule with CR LF line ends.
file(READ "${cases_dir}/ALL.TXT" text)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${drive}/ALLCR.TXT" "${text}")
# The records of ALL.TXT as the POSIX writer makes them, and a file cut
# seven bytes into its fourth record.
execute_process(COMMAND "${WRITER}" -o ALL.RA ALL.TXT WORKING_DIRECTORY "${native}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the POSIX writer could not make ALL.RA")
endif()
file(COPY_FILE "${native}/ALL.RA" "${drive}/ALL.RA")
file(WRITE "${native}/CUT.TXT" "1 06:30 1 0x3E 0 21.12.26\n2 07:00 2 0x41 1 22.12.26\n0 08:00 3 0x7F 0 x\n")
execute_process(COMMAND "${WRITER}" -o CUT.RA CUT.TXT WORKING_DIRECTORY "${native}")
file(APPEND "${native}/CUT.RA" "1 09:00")
file(COPY_FILE "${native}/CUT.RA" "${drive}/CUT.RA")
# More records than memory holds for standard output: the example's
# lines, 250 times.
file(STRINGS "${SOURCE_DIR}/examples/schedule.txt" event_lines REGEX "^[0-9]")
string(JOIN "\n" event_block ${event_lines})
set(text "")
foreach(i RANGE 1 250)
  string(APPEND text "${event_block}\n")
endforeach()
file(WRITE "${drive}/BIG.TXT" "${text}")
file(WRITE "${native}/BIG.TXT" "${text}")

# The batch file: one line a case.
set(batch "")
# NAME FAULT INPUT ARGUMENTS...: FAULT is "FUNCTION AT KIND VALUE" or "".
function(dos_case name fault input)
  if(fault STREQUAL "")
    set(fault "0 0 0 0")
  endif()
  list(JOIN ARGN " " arguments)
  set(batch "${batch}D:\\MKTEST ${name} ${fault} ${input} D:\\MKEVENTS.COM ${arguments}\r\n"
      PARENT_SCOPE)
endfunction()

# The live files the replace cases work on: the example's records.
function(live name)
  file(COPY_FILE "${EXAMPLE}" "${drive}/${name}")
endfunction()

dos_case(MAKE "" - ALL.TXT)
dos_case(BIG "" - BIG.TXT)
dos_case(NOHOLD "5A 1 1 4" - BIG.TXT)
# The holding file is made in the directory that TEMP names.
set(batch "${batch}SET TEMP=C:\\NONE\r\n")
dos_case(NOTEMP "" - BIG.TXT)
set(batch "${batch}SET TEMP=\r\n")
dos_case(MAKECR "" - ALLCR.TXT)
dos_case(INPUT "" ALL.TXT)
dos_case(NEWNAME "" - ALL.TXT -o NEW.RA)
dos_case(DUMP "" - --dump ALL.RA)
dos_case(BACK "" - DUMP.OUT)
dos_case(EXDUMP "" - --dump EXAMPLE.RA)
dos_case(CUT "" - --dump CUT.RA)
live(WRONG.RA)
dos_case(WRONG "" - BAD.TXT -o WRONG.RA)
dos_case(SAME "" - ALL.TXT -o C:\\ALL.TXT)
# --check reads and writes nothing; --edit is not on DOS.
dos_case(CHECK "" - --check ALL.TXT)
dos_case(CHECKBAD "" - --check BAD.TXT)
dos_case(EDIT "" - --edit EXAMPLE.RA)
# -o onto the file that a text was dumped from: refused with 4 once the
# file has changed since (as the host system changes it), replaced while
# it has not.
live(CHANGED.RA)
dos_case(CHGDUMP "" - --dump CHANGED.RA)
set(batch "${batch}COPY C:\\ALL.RA C:\\CHANGED.RA >NUL\r\n")
dos_case(CHANGED "" - CHGDUMP.OUT -o CHANGED.RA)
file(COPY_FILE "${native}/ALL.RA" "${drive}/KEPT.RA")
dos_case(KEPTDUMP "" - --dump KEPT.RA)
dos_case(KEPT "" - KEPTDUMP.OUT -o KEPT.RA)
dos_case(HELP "" - /?)
dos_case(VERSION "" - --version)
# A live file of every attribute, replaced when asked to; read-only refused
# when not. (4300h's second call looks at the file: the first looks for a
# backup.)
live(LIVE.RA)
dos_case(LIVE "43 2 8 39" - ALL.TXT --replace-read-only -o LIVE.RA)
live(RDONLY.RA)
dos_case(RDONLY "43 2 8 1" - ALL.TXT -o RDONLY.RA)
live(HIDDEN.RA)
dos_case(HIDDEN "43 2 8 6" - ALL.TXT -o HIDDEN.RA)
# Each failed step: NAME, the fault, what the name holds after (OLD or
# NEW), and the words that say so.
set(steps
  "MAKEF|3C 1 1 5|OLD|cannot make a new file beside it: access denied: nothing written"
  "PROTECT|3C 1 2 0|OLD|cannot make a new file beside it: the disk is write-protected: nothing written"
  "FULL|40 1 3 0|OLD|cannot write the new file: disk full: nothing written"
  "NOTREADY|40 1 2 2|OLD|cannot write the new file: the drive is not ready: nothing written"
  "COMMIT|68 1 1 5|OLD|cannot write the new file to disk: access denied: nothing written"
  "ATTRIB|43 3 1 5|OLD|cannot give the new file the old one's attributes: access denied: nothing written"
  "ASIDE|56 1 1 5|OLD|cannot rename it to its backup name \"?ASIDE.\\$\\$B\"?: access denied: nothing written"
  "INPLACE|56 2 1 5|OLD|cannot rename the new file to its name, and the old one is back under it: access denied: nothing written"
  "NODELETE|41 1 1 5|NEW|was replaced, but cannot delete the backup of the old records \"?NODELETE.\\$\\$B\"?: access denied, which is left as it is")
foreach(step IN LISTS steps)
  string(REPLACE "|" ";" step "${step}")
  list(GET step 0 name)
  list(GET step 1 fault)
  live(${name}.RA)
  dos_case(${name} "${fault}" - ALL.TXT -o ${name}.RA)
endforeach()
# Ctrl-C (INT 23h at the call): during the write of the new file it ends
# the run with 255 and removes the new file; during the renames it waits
# for them.
live(BREAK.RA)
dos_case(BREAK "40 1 4 0" - ALL.TXT -o BREAK.RA)
live(BREAKREN.RA)
dos_case(BREAKREN "56 1 4 0" - ALL.TXT -o BREAKREN.RA)
# A backup of a run that did not end: alone, it is put back (and the wrong
# schedule then leaves it so); beside a file of the name, it is kept.
file(COPY_FILE "${EXAMPLE}" "${drive}/ALONE.$$B")
dos_case(ALONE "" - BAD.TXT -o ALONE.RA)
file(COPY_FILE "${EXAMPLE}" "${drive}/BESIDE.$$B")
file(COPY_FILE "${native}/ALL.RA" "${drive}/BESIDE.RA")
dos_case(BESIDE "" - ALL.TXT -o BESIDE.RA)
file(WRITE "${programs}/CASES.BAT" "@ECHO OFF\r\nC:\r\n${batch}")

string(TIMESTAMP started "%s")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "QUORVEL_DOS_DRIVE=${drive}"
                        "QUORVEL_DOS_THROUGH=CALL" "${DOSBOX_RUN}" "${programs}/CASES.BAT"
                RESULT_VARIABLE status)
string(TIMESTAMP ended "%s")
math(EXPR took "${ended} - ${started}")
message(STATUS "every case in one DOSBox run: ${took} s")

# ---------------------------------------------------------------- checks

set(failures 0)
function(fail name what)
  message(SEND_ERROR "${name}: ${what}")
endfunction()

# The POSIX writer's run over the same files, in ${native}.
function(native_run name)
  execute_process(COMMAND "${WRITER}" ${ARGN} WORKING_DIRECTORY "${native}"
                  OUTPUT_FILE "${native}/${name}.OUT" ERROR_FILE "${native}/${name}.ERR"
                  RESULT_VARIABLE status)
  set(native_status ${status} PARENT_SCOPE)
endfunction()

function(read_case name)
  if(NOT EXISTS "${drive}/${name}.ST")
    fail(${name} "MKTEST left no status")
    return()
  endif()
  file(READ "${drive}/${name}.ST" st)
  string(REGEX MATCH "^([0-9]+) ([0-9A-F]+)" _ "${st}")
  math(EXPR status "${CMAKE_MATCH_1}")
  set(status ${status} PARENT_SCOPE)
  set(attributes ${CMAKE_MATCH_2} PARENT_SCOPE)
  file(READ "${drive}/${name}.ERR" err)
  string(REPLACE "\r\n" "\n" err "${err}")
  set(err "${err}" PARENT_SCOPE)
endfunction()

function(same_bytes name a b)
  if(NOT EXISTS "${a}")
    fail(${name} "${a} is missing")
    return()
  endif()
  file(READ "${a}" left HEX)
  file(READ "${b}" right HEX)
  if(NOT left STREQUAL right)
    fail(${name} "${a} and ${b} differ")
  endif()
endfunction()

# A dump's text as the POSIX writer's but for its line of origin, which
# names the file as DOS does, C:\FILE, with the digest that sha256sum gives
# of the file's bytes.
function(same_dump name file)
  if(NOT EXISTS "${drive}/${name}.OUT")
    fail(${name} "${drive}/${name}.OUT is missing")
    return()
  endif()
  file(READ "${drive}/${name}.OUT" dos_text)
  file(READ "${native}/${name}.OUT" posix_text)
  set(origin "# dumped from \"[^\"\n]*\" sha256 [0-9a-f]+\n$")
  string(REGEX REPLACE "${origin}" "" dos_lines "${dos_text}")
  string(REGEX REPLACE "${origin}" "" posix_lines "${posix_text}")
  if(NOT dos_lines STREQUAL posix_lines)
    fail(${name} "the dump's lines differ from the POSIX writer's")
  endif()
  execute_process(COMMAND sha256sum "${drive}/${file}" OUTPUT_VARIABLE sum RESULT_VARIABLE status)
  string(REGEX MATCH "^[0-9a-f]+" sum "${sum}")
  if(NOT status EQUAL 0 OR sum STREQUAL "")
    fail(${name} "sha256sum could not read ${file}")
  endif()
  string(FIND "${dos_text}" "# dumped from \"C:\\${file}\" sha256 ${sum}\n" at)
  string(LENGTH "${dos_text}" length)
  string(LENGTH "# dumped from \"C:\\${file}\" sha256 ${sum}\n" line_length)
  math(EXPR expected_at "${length} - ${line_length}")
  if(NOT at EQUAL expected_at)
    fail(${name} "the dump does not end in its origin, C:\\${file} with sha256sum's ${sum}:\n${dos_text}")
  endif()
  if(NOT posix_text MATCHES "sha256 ${sum}\n$")
    fail(${name} "the POSIX writer's digest of ${file} is not sha256sum's ${sum}")
  endif()
endfunction()

# Status, standard output and standard error as the POSIX writer's; of a
# dump of FILE (DUMPED FILE), all but the line of origin (same_dump).
function(like_posix name)
  cmake_parse_arguments(PARSE_ARGV 1 like "" "DUMPED" "")
  set(dumped "${like_DUMPED}")
  native_run(${name} ${like_UNPARSED_ARGUMENTS})
  read_case(${name})
  if(NOT status EQUAL native_status)
    fail(${name} "status ${status}, the POSIX writer's ${native_status}")
  endif()
  if(dumped STREQUAL "")
    same_bytes(${name} "${drive}/${name}.OUT" "${native}/${name}.OUT")
  else()
    same_dump(${name} ${dumped})
  endif()
  # The POSIX writer's messages begin with its name, the DOS writer's with
  # the name its user runs it by.
  file(READ "${native}/${name}.ERR" native_err)
  string(REGEX REPLACE "(^|\n)quorvel-make-events: " "\\1MKEVENTS: " native_err "${native_err}")
  if(NOT err STREQUAL native_err)
    fail(${name} "standard error:\n${err}\nthe POSIX writer's:\n${native_err}")
  endif()
endfunction()

function(expect name expected_status pattern)
  read_case(${name})
  if(NOT status EQUAL expected_status)
    fail(${name} "status ${status} (${expected_status} expected); standard error:\n${err}")
  endif()
  if(NOT err MATCHES "${pattern}")
    fail(${name} "standard error:\n${err}\ndoes not match: ${pattern}")
  endif()
  set(attributes ${attributes} PARENT_SCOPE)
endfunction()

function(no_stray name)
  foreach(extension $$N $$B)
    if(EXISTS "${drive}/${name}.${extension}")
      fail(${name} "${name}.${extension} is left")
    endif()
  endforeach()
endfunction()

like_posix(MAKE ALL.TXT)
like_posix(BIG BIG.TXT)
expect(NOHOLD 1 "out of memory for the records of [0-9]+ events: nothing written\n$")
expect(NOTEMP 1 "out of memory for the records of [0-9]+ events: nothing written\n$")
# The holding files DOS named (eight characters, no extension) are gone.
file(GLOB left RELATIVE "${drive}" "${drive}/*")
list(FILTER left EXCLUDE REGEX "\\.")
if(left)
  fail(BIG "files left on drive C: ${left}")
endif()
file(READ "${drive}/ALLCR.TXT" crlf)
file(WRITE "${native}/ALLCR.TXT" "${crlf}")
like_posix(MAKECR ALLCR.TXT)
same_bytes(INPUT "${drive}/INPUT.OUT" "${native}/MAKE.OUT")
read_case(INPUT)
if(NOT status EQUAL 0)
  fail(INPUT "status ${status}")
endif()
expect(NEWNAME 0 "^$")
same_bytes(NEWNAME "${drive}/NEW.RA" "${native}/ALL.RA")
no_stray(NEW)
like_posix(DUMP DUMPED ALL.RA --dump ALL.RA)
expect(BACK 0 "^$")
same_bytes(BACK "${drive}/BACK.OUT" "${native}/ALL.RA")
like_posix(EXDUMP DUMPED EXAMPLE.RA --dump EXAMPLE.RA)
like_posix(CUT DUMPED CUT.RA --dump CUT.RA)
file(COPY_FILE "${EXAMPLE}" "${native}/WRONG.RA")
like_posix(WRONG BAD.TXT -o WRONG.RA)
same_bytes(WRONG "${drive}/WRONG.RA" "${EXAMPLE}")
expect(WRONG 2 "\\\\x1B\\[31m")
expect(SAME 2 "is the schedule itself")
like_posix(CHECK --check ALL.TXT)
like_posix(CHECKBAD --check BAD.TXT)
read_case(CHECKBAD)
if(NOT err MATCHES "^MKEVENTS: BAD.TXT:2: ")
  fail(CHECKBAD "the messages do not begin NAME:LINE:\n${err}")
endif()
expect(EDIT 2 "^MKEVENTS: --edit is not on this system: ")
expect(CHANGED 4 "\"CHANGED.RA\" has changed since the schedule was dumped from it .*--even-if-changed")
same_bytes(CHANGED "${drive}/CHANGED.RA" "${native}/ALL.RA")
no_stray(CHANGED)
expect(KEPT 0 "^$")
same_bytes(KEPT "${drive}/KEPT.RA" "${native}/ALL.RA")
no_stray(KEPT)
expect(HELP 0 "^$")
file(READ "${drive}/HELP.OUT" help)
if(NOT help MATCHES "^Usage: MKEVENTS " OR NOT help MATCHES "--replace-read-only")
  fail(HELP "/? gives no usage, or one that does not name MKEVENTS")
endif()
if(help MATCHES "quorvel-make-events")
  fail(HELP "the usage names the program as POSIX does, not as DOS runs it")
endif()
expect(VERSION 0 "^$")

# Attributes: read-only, hidden, system and archive (27h) given back.
expect(LIVE 0 "^$")
same_bytes(LIVE "${drive}/LIVE.RA" "${native}/ALL.RA")
if(NOT attributes STREQUAL "0027")
  fail(LIVE "the new file was given attributes ${attributes}, not 0027")
endif()
no_stray(LIVE)
expect(RDONLY 1 "\"RDONLY.RA\": it has the read-only attribute \\(give --replace-read-only to replace it all the same\\): nothing written")
same_bytes(RDONLY "${drive}/RDONLY.RA" "${EXAMPLE}")
no_stray(RDONLY)
expect(HIDDEN 0 "^$")
if(NOT attributes STREQUAL "0006")
  fail(HIDDEN "the new file was given attributes ${attributes}, not 0006")
endif()

foreach(step IN LISTS steps)
  string(REPLACE "|" ";" step "${step}")
  list(GET step 0 name)
  list(GET step 2 holds)
  list(GET step 3 words)
  expect(${name} 1 "\"${name}.RA\":? ${words}\n$")
  if(holds STREQUAL "OLD")
    same_bytes(${name} "${drive}/${name}.RA" "${EXAMPLE}")
    no_stray(${name})
  else()
    same_bytes(${name} "${drive}/${name}.RA" "${native}/ALL.RA")
    same_bytes(${name} "${drive}/${name}.$$B" "${EXAMPLE}")
    if(EXISTS "${drive}/${name}.$$N")
      fail(${name} "${name}.$$N is left")
    endif()
  endif()
endforeach()

expect(BREAK 255 "^$")
same_bytes(BREAK "${drive}/BREAK.RA" "${EXAMPLE}")
no_stray(BREAK)
expect(BREAKREN 0 "^$")
same_bytes(BREAKREN "${drive}/BREAKREN.RA" "${native}/ALL.RA")
no_stray(BREAKREN)
expect(ALONE 2 "ALONE.\\$\\$B was left by a run that did not end, with no file under its name: it is put back as ALONE.RA\n")
same_bytes(ALONE "${drive}/ALONE.RA" "${EXAMPLE}")
no_stray(ALONE)
expect(BESIDE 1 "\"BESIDE.RA\": a run that did not end left it as the new schedule, and the one before it as \"?BESIDE.\\$\\$B\"?, which is kept: rename or delete it, then run again: nothing written")
same_bytes(BESIDE "${drive}/BESIDE.RA" "${native}/ALL.RA")
same_bytes(BESIDE "${drive}/BESIDE.$$B" "${EXAMPLE}")

# ---------------------------------------------------------------- refusals

file(STRINGS "${DOS_DIR}/MKEVENTS.MAP" need REGEX "quorvel_memory_kib = ")
string(REGEX MATCH "0x([0-9a-f]+)" _ "${need}")
math(EXPR need_kib "0x${CMAKE_MATCH_1}")
# BEFORE THROUGH STATUS OUTPUT: OUTPUT is the whole of standard output,
# its CR LF as LF.
function(check_start name before through expected_status expected_output)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "QUORVEL_DOS_DRIVE=${drive}"
                          "QUORVEL_DOS_BEFORE=${before}" "QUORVEL_DOS_THROUGH=${through}"
                          "${DOSBOX_RUN}" "${programs}/MKEVENTS.COM" --version
                  OUTPUT_VARIABLE output RESULT_VARIABLE status)
  string(REPLACE "\r" "" output "${output}")
  if(NOT status STREQUAL expected_status OR NOT output STREQUAL expected_output)
    fail("${name}" "status ${status} (${expected_status} expected), output:\n${output}")
  endif()
endfunction()
check_start("DOS 3.0" "VER SET 3 0" "" 0 "quorvel-make-events 1.00\n")
check_start("DOS 2.11" "VER SET 2 11" "" 201 "Quorvel needs DOS 3.0 or later.\n")
# DOSBox leaves 632 KB free; LOADFIX takes what it is told, and says so.
math(EXPR short_of_it "632 - ${need_kib} + 1")
check_start("${need_kib} KB less one" "" "LOADFIX -${short_of_it}"  0
            "${short_of_it} kb allocated.\nQuorvel needs ${need_kib} KB of free memory.\n${short_of_it} kb freed.\n")
math(EXPR enough "632 - ${need_kib} - 2")
check_start("${need_kib} KB and the environment" "" "LOADFIX -${enough}" 0
            "${enough} kb allocated.\nquorvel-make-events 1.00\n${enough} kb freed.\n")
