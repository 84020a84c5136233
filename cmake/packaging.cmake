# The packages a user installs, in a build configured with QUORVEL_PACKAGES
# (the `package` presets), one for each deb and zip of cmake/targets.txt:
# the Debian package of this build, made by CPack, the Debian packages of
# Linux on other CPUs, each made by a cross-build's CPack, and zips of the
# Windows and the DOS programs, each with a README.TXT, made by the build
# from cross-builds of their own (see cross_build.cmake). All of them land
# in packages/ of the build tree, and tests/package/ checks each of them.
option(QUORVEL_PACKAGES
       "Make the packages of the builds in cmake/targets.txt (the .debs and the zips), add their tests" OFF)
if(NOT QUORVEL_PACKAGES)
  return()
endif()
if(WIN32 OR QUORVEL_DOS)
  message(FATAL_ERROR "The packages are made from a build for Linux on Debian; it cross-builds the others")
endif()

set(QUORVEL_PACKAGE_DIR ${CMAKE_BINARY_DIR}/packages CACHE PATH "Where the packages are made")
set(packaging_source_dir ${PROJECT_SOURCE_DIR}/packaging)

# Debian's documentation for every package: the copyright file in the
# machine-readable format, and the changelog (compressed at packaging time,
# with the manual pages, by finish_debian_tree.cmake).
install(FILES ${packaging_source_dir}/copyright ${packaging_source_dir}/changelog
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The example schedule and its text, as Debian packages keep examples.
install(FILES ${PROJECT_SOURCE_DIR}/examples/events.ra ${PROJECT_SOURCE_DIR}/examples/schedule.txt
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The Debian package holds whatever the install rules install, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quorvel developers <developers@quorvel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "print the event schedule of a host system as a text table")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${packaging_source_dir}/description.txt)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_OUTPUT_FILE_PREFIX ${QUORVEL_PACKAGE_DIR})
# A cross-build's architecture is its toolchain's, and its C library is
# that architecture's (see quorvel_target_c_library).
include(${PROJECT_SOURCE_DIR}/cmake/targets.cmake)
set(c_library "")
if(CMAKE_CROSSCOMPILING)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${QUORVEL_DEBIAN_ARCHITECTURE})
  quorvel_target_of_toolchain(package_target "${CMAKE_TOOLCHAIN_FILE}")
  quorvel_target_c_library(c_library ${package_target})
else()
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends is what dpkg-shlibdeps finds the binaries need: the C library,
# whose symbols file it reads from that architecture's libc6, installed
# here (as a foreign one, for a cross-build). Made against the
# cross-compiler's copy of the C library instead, Depends is what that
# copy's shlibs file says of libc.so.6, the one library the programs load
# (ProgramNeedsOnlyTheCLibrary and its twin hold them to it), without the
# architecture it names: "libc 6 libc6:armel (>= 2.36)" gives
# "libc6 (>= 2.36)".
if(c_library MATCHES "-cross$")
  execute_process(COMMAND dpkg-query --control-show ${c_library} shlibs OUTPUT_VARIABLE shlibs
                  COMMAND_ERROR_IS_FATAL ANY)
  if(NOT shlibs MATCHES "(^|\n)libc 6 libc6:[a-z0-9]+ (\\([^)\n]+\\))")
    message(FATAL_ERROR "${c_library}'s shlibs file names no libc6 for libc.so.6:\n${shlibs}")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 ${CMAKE_MATCH_2}")
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PRE_BUILD_SCRIPTS ${packaging_source_dir}/finish_debian_tree.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${packaging_source_dir}/finish_debian_package.cmake)
set(CPACK_QUORVEL_STRIP ${CMAKE_STRIP})
include(CPack)

# A cross-build makes its Debian package and no more: the build that asked
# for it makes the rest and tests them all.
if(CMAKE_CROSSCOMPILING)
  return()
endif()

include(${PROJECT_SOURCE_DIR}/cmake/cross_build.cmake)
include(${PROJECT_SOURCE_DIR}/cmake/crlf_text.cmake)
quorvel_read_targets()

# What is made here is recorded for its tests (tests/package/), as
#   QUORVEL_PACKAGE_DEBS              the architectures of the .debs made,
#   QUORVEL_PACKAGE_DEB_ARCH_EMULATOR the command a .deb's programs run under;
#   QUORVEL_PACKAGE_DEB_ARCH_C_LIBRARY the Debian package of the C library
#                                     it is made against;
#   QUORVEL_PACKAGE_ZIPS              the builds whose zips are made,
#   QUORVEL_PACKAGE_ZIP_NAME_FILE     a zip's file in packages/,
#   QUORVEL_PACKAGE_ZIP_NAME_BUILD    the cross-build tree of its programs;
#   QUORVEL_FREEDOS_ZIP               the FreeDOS package's file, where made.
set(QUORVEL_PACKAGE_DEBS "")
set(QUORVEL_PACKAGE_ZIPS "")
set(QUORVEL_FREEDOS_ZIP "")

# The Debian packages: this build's, and for Linux on other CPUs, each made
# by the CPack of an optimised cross-build, into the same directory.
foreach(name IN LISTS QUORVEL_TARGETS)
  set(architecture "${QUORVEL_TARGET_${name}_DEB}")
  if(NOT architecture)
    continue()
  elseif(NOT QUORVEL_TARGET_${name}_TOOLCHAIN)
    list(APPEND QUORVEL_PACKAGE_DEBS ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
    set(QUORVEL_PACKAGE_DEB_${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}_C_LIBRARY
        libc6:${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
    continue()
  endif()
  set(build deb-${architecture})
  quorvel_add_cross_build(${build} TARGET ${name} BUILD_TYPE Release
    OPTIONS -DQUORVEL_PACKAGES=ON -DQUORVEL_PACKAGE_DIR=${QUORVEL_PACKAGE_DIR})
  if(${build}_FOUND)
    add_custom_target(${build}_package ALL
      COMMAND ${CMAKE_CPACK_COMMAND} --config ${${build}_BINARY_DIR}/CPackConfig.cmake
      WORKING_DIRECTORY ${${build}_BINARY_DIR}
      VERBATIM)
    add_dependencies(${build}_package ${build})
    list(APPEND QUORVEL_PACKAGE_DEBS ${architecture})
    set(QUORVEL_PACKAGE_DEB_${architecture}_EMULATOR "${${build}_EMULATOR}")
    quorvel_target_c_library(QUORVEL_PACKAGE_DEB_${architecture}_C_LIBRARY ${name})
  endif()
endforeach()

# The zips for Windows and DOS: each holds the program, a README.TXT made
# here from packaging/readme/, the licence as LICENSE.TXT, both with CR LF
# line ends, and the example schedule as EXAMPLE/EVENTS.RA, in a folder of
# its own so that unpacking the zip where the host system keeps its
# schedule cannot overwrite it; the Windows zip also holds the record
# writer and the example's text. Each is made when its cross-compiler is
# installed and said to be left out when it is not.
find_program(QUORVEL_ZIP zip)
# A zip left out now must not be mistaken for one made now.
file(GLOB old_zips ${QUORVEL_PACKAGE_DIR}/*.zip ${QUORVEL_PACKAGE_DIR}/freedos/*.zip)
if(old_zips)
  file(REMOVE ${old_zips})
endif()
# Writes a README.TXT from a template of packaging/readme/ for `system`
# (windows or dos), with what a zip says of itself alone from `variant`, a
# script of packaging/readme/ that sets it. The template may use the
# example's listing, the shared description of the file format, and the
# tables made from the manual pages (readme_tables.cmake).
include(${packaging_source_dir}/readme_tables.cmake)
function(quorvel_write_readme template variant system output)
  set(QUORVEL_VERSION ${PROJECT_VERSION})
  set(listing_file ${PROJECT_SOURCE_DIR}/examples/listing.txt)
  set(format_file ${packaging_source_dir}/readme/file-format.txt)
  set(template_file ${packaging_source_dir}/readme/${template})
  set(variant_file ${packaging_source_dir}/readme/${variant})
  set(program_page ${PROJECT_SOURCE_DIR}/docs/quorvel.1)
  set(format_page ${PROJECT_SOURCE_DIR}/docs/events.ra.5)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${listing_file} ${format_file} ${template_file} ${variant_file} ${program_page}
               ${format_page} ${packaging_source_dir}/readme_tables.cmake)
  include(${variant_file})
  file(READ ${listing_file} listing)
  string(REPLACE "\r\n" "\n" listing "${listing}")
  string(REGEX REPLACE "\n$" "" listing "${listing}")
  string(REPLACE "\n" "\n    " QUORVEL_README_LISTING "    ${listing}")
  quorvel_readme_exit_statuses(${program_page} ${system} QUORVEL_README_EXIT_STATUSES)
  quorvel_readme_locations(${program_page} QUORVEL_README_LOCATIONS)
  quorvel_readme_record_table(${format_page} QUORVEL_README_RECORD_TABLE)
  foreach(table EXIT_STATUSES LOCATIONS RECORD_TABLE)
    string(REGEX REPLACE "\n$" "" QUORVEL_README_${table} "${QUORVEL_README_${table}}")
  endforeach()
  file(READ ${format_file} QUORVEL_README_FILE_FORMAT)
  string(CONFIGURE "${QUORVEL_README_FILE_FORMAT}" QUORVEL_README_FILE_FORMAT @ONLY)
  string(REGEX REPLACE "\n$" "" QUORVEL_README_FILE_FORMAT "${QUORVEL_README_FILE_FORMAT}")
  file(READ ${template_file} text)
  string(CONFIGURE "${text}" text @ONLY)
  quorvel_write_crlf_text(${output} "${text}")
endfunction()

# Writes a text file of the source tree with CR LF line ends.
function(quorvel_copy_crlf_text source output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  quorvel_write_crlf_text(${output} "${text}")
endfunction()
quorvel_copy_crlf_text(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/readme/LICENSE.TXT)

# What every zip holds besides its program and its README.TXT, as FILES of
# quorvel_add_zip.
set(QUORVEL_ZIP_COMMON_FILES ${CMAKE_BINARY_DIR}/readme/LICENSE.TXT=LICENSE.TXT
                             ${PROJECT_SOURCE_DIR}/examples/events.ra=EXAMPLE/EVENTS.RA)

# Writes the FreeDOS package's description (APPINFO/QUORVEL.LSM), dated
# as the release in the changelog, with CR LF line ends.
function(quorvel_write_freedos_lsm lsm)
  set(changelog_file ${packaging_source_dir}/changelog)
  set(lsm_file ${packaging_source_dir}/freedos.lsm)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog_file} ${lsm_file})
  file(STRINGS ${changelog_file} trailer REGEX "^ -- " LIMIT_COUNT 1)
  if(NOT trailer MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "the changelog's first entry has no date: ${trailer}")
  endif()
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND months "${CMAKE_MATCH_2}" month)
  math(EXPR month "${month} + 1" OUTPUT_FORMAT DECIMAL)
  string(LENGTH "${month}" month_digits)
  string(LENGTH "${CMAKE_MATCH_1}" day_digits)
  set(day "${CMAKE_MATCH_1}")
  if(month_digits EQUAL 1)
    set(month "0${month}")
  endif()
  if(day_digits EQUAL 1)
    set(day "0${day}")
  endif()
  set(QUORVEL_VERSION ${PROJECT_VERSION})
  set(QUORVEL_ENTERED_DATE "${CMAKE_MATCH_3}-${month}-${day}")
  file(READ ${lsm_file} text)
  string(CONFIGURE "${text}" text @ONLY)
  quorvel_write_crlf_text(${lsm} "${text}")
endfunction()

# Adds a target, part of the build, that makes a zip in packages/ from
# files given as from=NAME.
function(quorvel_add_zip target archive)
  cmake_parse_arguments(PARSE_ARGV 2 zip "DOS" "" "FILES;DEPENDS")
  add_custom_target(${target} ALL
    COMMAND ${CMAKE_COMMAND} -DZIP=${QUORVEL_ZIP} -DARCHIVE=${QUORVEL_PACKAGE_DIR}/${archive}
            -DSTAGING=${CMAKE_BINARY_DIR}/${target} "-DFILES=${zip_FILES}" -DDOS=${zip_DOS}
            -P ${packaging_source_dir}/make_zip.cmake
    VERBATIM)
  add_dependencies(${target} ${zip_DEPENDS})
endfunction()

if(QUORVEL_ZIP)
  quorvel_copy_crlf_text(${PROJECT_SOURCE_DIR}/examples/schedule.txt
                         ${CMAKE_BINARY_DIR}/readme/windows/SCHEDULE.TXT)
endif()
foreach(name IN LISTS QUORVEL_TARGETS)
  set(zip_name "${QUORVEL_TARGET_${name}_ZIP}")
  if(NOT zip_name)
    continue()
  elseif(NOT QUORVEL_ZIP)
    message(STATUS "${name} zip left out: it needs zip")
    continue()
  endif()
  set(build ${name}-release)
  set(zip quorvel-${PROJECT_VERSION}-${zip_name}.zip)
  if(QUORVEL_TARGET_${name}_EMULATOR STREQUAL "wine")
    # A Windows zip: the optimised program and record writer, stripped by
    # their own toolchain's strip, README.TXT, the licence and the example
    # with its text.
    quorvel_add_cross_build(${build} TARGET ${name} INSTALL BUILD_TYPE Release)
    if(NOT ${build}_FOUND)
      continue()
    endif()
    quorvel_write_readme(windows.txt ${zip_name}.cmake windows
                         ${CMAKE_BINARY_DIR}/readme/${zip_name}/README.TXT)
    quorvel_add_zip(${name}_zip ${zip}
      FILES ${${build}_INSTALL_DIR}/bin/quorvel.exe=quorvel.exe
            ${CMAKE_BINARY_DIR}/readme/${zip_name}/README.TXT=README.TXT
            ${QUORVEL_ZIP_COMMON_FILES}
            ${${build}_INSTALL_DIR}/bin/quorvel-make-events.exe=quorvel-make-events.exe
            ${CMAKE_BINARY_DIR}/readme/windows/SCHEDULE.TXT=EXAMPLE/SCHEDULE.TXT
      DEPENDS ${build})
  elseif(QUORVEL_TARGET_${name}_EMULATOR STREQUAL "dosbox")
    # The DOS zip: the optimised QUORVEL.COM and record writer MKEVENTS.COM,
    # the README.TXT, the licence and the example with its text; and the
    # same programs as a FreeDOS package.
    quorvel_add_cross_build(${build} TARGET ${name} BUILD_TYPE Release)
    if(NOT ${build}_FOUND)
      continue()
    endif()
    quorvel_write_readme(dos.txt ${zip_name}.cmake dos ${CMAKE_BINARY_DIR}/readme/${zip_name}/README.TXT)
    quorvel_add_zip(${name}_zip ${zip} DOS
      FILES ${${build}_BINARY_DIR}/QUORVEL.COM=QUORVEL.COM
            ${${build}_BINARY_DIR}/MKEVENTS.COM=MKEVENTS.COM
            ${CMAKE_BINARY_DIR}/readme/${zip_name}/README.TXT=README.TXT
            ${CMAKE_BINARY_DIR}/readme/windows/SCHEDULE.TXT=EXAMPLE/SCHEDULE.TXT
            ${QUORVEL_ZIP_COMMON_FILES}
      DEPENDS ${build})
    # The same program as a FreeDOS package: its name, of at most 8
    # letters, is the package's, and its folders are those that FreeDOS
    # installs into (APPINFO for the description, BIN for programs,
    # DOC\QUORVEL for the documents, with the example in a folder of its
    # own).
    set(freedos_files ${CMAKE_BINARY_DIR}/freedos)
    quorvel_write_freedos_lsm(${freedos_files}/QUORVEL.LSM)
    quorvel_write_readme(dos.txt freedos.cmake dos ${freedos_files}/README.TXT)
    set(QUORVEL_FREEDOS_ZIP freedos/quorvel.zip)
    set(QUORVEL_FREEDOS_BUILD ${${build}_BINARY_DIR})
    quorvel_add_zip(freedos_zip ${QUORVEL_FREEDOS_ZIP} DOS
      FILES ${freedos_files}/QUORVEL.LSM=APPINFO/QUORVEL.LSM
            ${${build}_BINARY_DIR}/QUORVEL.COM=BIN/QUORVEL.COM
            ${${build}_BINARY_DIR}/MKEVENTS.COM=BIN/MKEVENTS.COM
            ${CMAKE_BINARY_DIR}/readme/windows/SCHEDULE.TXT=DOC/QUORVEL/EXAMPLE/SCHEDULE.TXT
            ${freedos_files}/README.TXT=DOC/QUORVEL/README.TXT
            ${CMAKE_BINARY_DIR}/readme/LICENSE.TXT=DOC/QUORVEL/LICENSE.TXT
            ${PROJECT_SOURCE_DIR}/examples/events.ra=DOC/QUORVEL/EXAMPLE/EVENTS.RA
      DEPENDS ${build})
  else()
    message(FATAL_ERROR "targets.txt: ${name} has a zip, but is neither for Windows nor for DOS")
  endif()
  list(APPEND QUORVEL_PACKAGE_ZIPS ${name})
  set(QUORVEL_PACKAGE_ZIP_${name}_FILE ${zip})
  set(QUORVEL_PACKAGE_ZIP_${name}_BUILD ${${build}_BINARY_DIR})
endforeach()

# Their tests: each package installed or unpacked and run, and all of them
# made again elsewhere to the same bytes.
enable_testing()
add_subdirectory(${PROJECT_SOURCE_DIR}/tests/package ${CMAKE_BINARY_DIR}/package_tests)
