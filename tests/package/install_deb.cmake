# Installs the Debian package for real, with dpkg, into a throw-away root
# of its own (this machine's own package database is never touched), runs
# what it installed, removes it again and fails on anything a user would
# notice: a wrong field, a file out of place, a page not compressed, an
# unstripped binary, a wrong listing, or anything left behind.
# A package for another CPU is installed into a root that has its
# architecture added, and its programs run under the emulator.
#   -DDEB= -DARCHITECTURE= -DC_LIBRARY= (the Debian package of the C library
#   it was made against) -DVERSION= -DSOURCE_DIR= -DWORK_DIR=
#   [-DEMULATOR= (its words separated by spaces)]
cmake_minimum_required(VERSION 3.25)
set(root "${WORK_DIR}/root")
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${root}/var/lib/dpkg/info" "${root}/var/lib/dpkg/updates")

function(run)
  cmake_parse_arguments(PARSE_ARGV 0 run "" "OUTPUT_VARIABLE;OUTPUT_FILE" "")
  if(run_OUTPUT_FILE)
    execute_process(COMMAND ${run_UNPARSED_ARGUMENTS} OUTPUT_FILE "${run_OUTPUT_FILE}"
                    RESULT_VARIABLE status ERROR_VARIABLE errors)
  else()
    execute_process(COMMAND ${run_UNPARSED_ARGUMENTS} OUTPUT_VARIABLE output
                    RESULT_VARIABLE status ERROR_VARIABLE errors)
  endif()
  if(NOT status EQUAL 0)
    list(JOIN run_UNPARSED_ARGUMENTS " " command)
    message(FATAL_ERROR "${command}: status ${status}\n${output}${errors}")
  endif()
  if(run_OUTPUT_VARIABLE)
    set(${run_OUTPUT_VARIABLE} "${output}" PARENT_SCOPE)
  endif()
endfunction()

# dpkg on the throw-away root: its database there, its log there (by default
# dpkg logs to this machine's /var/log), runnable without root's rights.
set(dpkg dpkg "--root=${root}" "--log=${WORK_DIR}/dpkg.log" --force-not-root)

# The control fields.
foreach(field Package Version Architecture Section Priority Depends Maintainer Description)
  run(dpkg-deb --field "${DEB}" ${field} OUTPUT_VARIABLE value)
  string(STRIP "${value}" ${field})
endforeach()
set(expected_fields Package quorvel Version "${VERSION}" Architecture "${ARCHITECTURE}" Section utils
                    Priority optional)
while(expected_fields)
  list(POP_FRONT expected_fields field expected)
  if(NOT ${field} STREQUAL expected)
    message(FATAL_ERROR "${field} is '${${field}}', not '${expected}'")
  endif()
endwhile()
if(NOT Depends MATCHES "^libc6( \\(>= [0-9.]+\\))?$")
  message(FATAL_ERROR "Depends is '${Depends}': the programs need the C library alone")
endif()
if(NOT Maintainer MATCHES "^[^<>]+ <[^@<>]+@[^@<>]+>$")
  message(FATAL_ERROR "Maintainer '${Maintainer}' is not a name and an address")
endif()
# A synopsis, then a longer description of at least two lines.
if(NOT Description MATCHES "^[a-z][^\n]+\n [^\n]+\n [^\n]+")
  message(FATAL_ERROR "the description has no synopsis or no long description:\n${Description}")
endif()

# Every file has a place where Debian expects it, and the ones every
# package must have are there.
run(dpkg-deb --contents "${DEB}" OUTPUT_VARIABLE listing)
string(REGEX MATCHALL "[^\n]+" entries "${listing}")
set(files "")
foreach(entry IN LISTS entries)
  if(NOT entry MATCHES "^([-d])([-rwx]+) root/root +[0-9]+ [-0-9]+ [:0-9]+ \\./(.*)$")
    message(FATAL_ERROR "not a file or directory of root's: ${entry}")
  endif()
  set(type "${CMAKE_MATCH_1}")
  set(mode "${CMAKE_MATCH_2}")
  set(path "${CMAKE_MATCH_3}")
  if(type STREQUAL "d")
    if(NOT mode STREQUAL "rwxr-xr-x")
      message(FATAL_ERROR "directory ${path} has mode ${mode}")
    endif()
    continue()
  endif()
  list(APPEND files "${path}")
  if(path MATCHES "^usr/bin/[a-z-]+$")
    set(expected_mode "rwxr-xr-x")
  elseif(path MATCHES "^usr/share/man/man[1-9]/[a-z.-]+\\.[1-9]\\.gz$"
         OR path MATCHES "^usr/share/doc/quorvel/(copyright|changelog\\.gz|examples/events\\.ra|examples/schedule\\.txt)$")
    set(expected_mode "rw-r--r--")
  else()
    message(FATAL_ERROR "${path}: no file of a package belongs there")
  endif()
  if(NOT mode STREQUAL expected_mode)
    message(FATAL_ERROR "${path} has mode ${mode}, not ${expected_mode}")
  endif()
endforeach()
set(examples usr/share/doc/quorvel/examples)
foreach(required usr/bin/quorvel usr/share/man/man1/quorvel.1.gz usr/share/doc/quorvel/copyright
                 usr/share/doc/quorvel/changelog.gz ${examples}/events.ra ${examples}/schedule.txt)
  if(NOT required IN_LIST files)
    message(FATAL_ERROR "the package has no ${required}")
  endif()
endforeach()
message(STATUS "the package holds: ${files}")

# Installed for real. The package's one dependency is met by the C
# library it was made against, C_LIBRARY: this machine's own of the
# package's architecture (libc6:i386, say, installed as a foreign one),
# entered into the throw-away database as it is here, or the
# cross-compiler's copy of it (libc6-armel-cross), entered as the libc6 of
# the package's architecture, of that copy's version. So Depends is
# checked against the libc6 the programs were built on.
run(dpkg --print-architecture OUTPUT_VARIABLE native_architecture)
string(STRIP "${native_architecture}" native_architecture)
if(NOT ARCHITECTURE STREQUAL native_architecture)
  run(${dpkg} --add-architecture "${ARCHITECTURE}")
endif()
run(dpkg-query --status "${C_LIBRARY}" OUTPUT_VARIABLE libc6_status)
if(NOT C_LIBRARY MATCHES "^libc6:")
  string(REGEX REPLACE "(^|\n)Package: [^\n]+" "\\1Package: libc6" libc6_status "${libc6_status}")
  string(REGEX REPLACE "\nArchitecture: [^\n]+" "\nArchitecture: ${ARCHITECTURE}" libc6_status
         "${libc6_status}")
  string(REGEX REPLACE "\nMulti-Arch: [^\n]+" "\nMulti-Arch: same" libc6_status "${libc6_status}")
  string(REGEX REPLACE "\nProvides: [^\n]+" "" libc6_status "${libc6_status}")
endif()
file(WRITE "${root}/var/lib/dpkg/status" "${libc6_status}")
file(TOUCH "${root}/var/lib/dpkg/info/libc6:${ARCHITECTURE}.list")
run(${dpkg} --install "${DEB}")
run(dpkg-query "--admindir=${root}/var/lib/dpkg" --show "--showformat=\${db:Status-Abbrev}" quorvel
    OUTPUT_VARIABLE installed)
if(NOT installed MATCHES "^ii")
  message(FATAL_ERROR "after dpkg --install, quorvel is '${installed}', not installed")
endif()

foreach(path IN LISTS files)
  set(installed_file "${root}/${path}")
  if(path MATCHES "^usr/bin/")
    # Stripped: no symbol table and no debugging information.
    run(readelf --section-headers --wide "${installed_file}" OUTPUT_VARIABLE sections)
    if(sections MATCHES " \\.(symtab|debug_[a-z]+) ")
      message(FATAL_ERROR "${path} is not stripped: it has .${CMAKE_MATCH_1}")
    endif()
  elseif(path MATCHES "\\.gz$")
    # gzip's best, with no name and no time in the header (bytes 3 to 8)
    # and an intact stream.
    file(READ "${installed_file}" header LIMIT 10 HEX)
    if(NOT header MATCHES "^1f8b0800000000000203$")
      message(FATAL_ERROR "${path} is not compressed with gzip -9n: header ${header}")
    endif()
    run(gzip --test "${installed_file}")
  endif()
endforeach()

file(STRINGS "${root}/usr/share/doc/quorvel/copyright" copyright_format LIMIT_COUNT 1)
if(NOT copyright_format STREQUAL "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
  message(FATAL_ERROR "the copyright file is not in the machine-readable format: ${copyright_format}")
endif()
run(gzip --decompress --stdout "${root}/usr/share/doc/quorvel/changelog.gz" OUTPUT_FILE "${WORK_DIR}/changelog")
run(dpkg-parsechangelog --file "${WORK_DIR}/changelog" --show-field Version OUTPUT_VARIABLE changelog_version)
string(STRIP "${changelog_version}" changelog_version)
if(NOT changelog_version STREQUAL VERSION)
  message(FATAL_ERROR "the changelog's last entry is version ${changelog_version}, the package ${VERSION}")
endif()

# The installed examples are the committed ones.
foreach(example events.ra schedule.txt)
  file(SHA256 "${root}/${examples}/${example}" installed_example)
  file(SHA256 "${SOURCE_DIR}/examples/${example}" committed_example)
  if(NOT installed_example STREQUAL committed_example)
    message(FATAL_ERROR "${examples}/${example} is not examples/${example}")
  endif()
endforeach()

# The installed program lists the installed example schedule as committed,
# started in a session of its own so that no banner reaches a terminal.
execute_process(COMMAND ${CMAKE_COMMAND} -E env "RA=${root}/${examples}"
                        setsid --wait ${emulator} "${root}/usr/bin/quorvel"
                OUTPUT_FILE "${WORK_DIR}/listing.txt" RESULT_VARIABLE status)
file(SHA256 "${WORK_DIR}/listing.txt" listing)
file(SHA256 "${SOURCE_DIR}/examples/listing.txt" committed_listing)
if(NOT status EQUAL 0 OR NOT listing STREQUAL committed_listing)
  message(FATAL_ERROR "the installed quorvel ended with ${status} and listed "
                      "${WORK_DIR}/listing.txt, not examples/listing.txt")
endif()
message(STATUS "the installed quorvel lists ${examples}/events.ra as examples/listing.txt")

# The installed record writer, where the package has one, makes the
# example schedule from its installed text.
if("usr/bin/quorvel-make-events" IN_LIST files)
  execute_process(COMMAND ${emulator} "${root}/usr/bin/quorvel-make-events"
                  INPUT_FILE "${root}/${examples}/schedule.txt"
                  OUTPUT_FILE "${WORK_DIR}/events.ra" RESULT_VARIABLE status)
  file(SHA256 "${WORK_DIR}/events.ra" made)
  file(SHA256 "${SOURCE_DIR}/examples/events.ra" committed)
  if(NOT status EQUAL 0 OR NOT made STREQUAL committed)
    message(FATAL_ERROR "the installed quorvel-make-events ended with ${status} and made "
                        "${WORK_DIR}/events.ra, not examples/events.ra")
  endif()
  message(STATUS "the installed quorvel-make-events makes the example from its installed text")
endif()

# Removed, nothing is left: no file, no directory, no configuration files
# kept in the database.
run(${dpkg} --remove quorvel)
file(GLOB_RECURSE left LIST_DIRECTORIES true RELATIVE "${root}" "${root}/*")
list(FILTER left EXCLUDE REGEX "^var($|/lib($|/dpkg($|/)))")
if(left)
  message(FATAL_ERROR "dpkg --remove left behind: ${left}")
endif()
execute_process(COMMAND dpkg-query "--admindir=${root}/var/lib/dpkg" --show
                        "--showformat=\${db:Status-Abbrev}" quorvel
                OUTPUT_VARIABLE removed ERROR_QUIET)
if(removed MATCHES "^.[^n]")
  message(FATAL_ERROR "after dpkg --remove, quorvel is '${removed}' in the database")
endif()
message(STATUS "dpkg --remove leaves nothing behind")
file(REMOVE_RECURSE "${root}")
