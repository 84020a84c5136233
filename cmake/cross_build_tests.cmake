# What a build with the tests runs besides its own test programs
# (tests/CMakeLists.txt), included by the top-level CMakeLists.txt after
# them:
#  - in a Windows build, its Wine prefix's server, started before its tests
#    and ended after them;
#  - in the native build, each build of cmake/targets.txt that its options
#    take in and whose tools are installed, as a build tree of its own
#    inside this one (see cross_build.cmake): its own tests run as one entry
#    here, a second entry compares the listings its program makes of the
#    same files with this one's, and what its emulator cannot show is
#    tested from here;
#  - in the native build, unoptimised builds of the program, this
#    machine's and the Windows one, each compared with this one's.
include(GoogleTest)
include(${CMAKE_CURRENT_LIST_DIR}/wine_server.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/cross_build.cmake)

if(WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR AND QUORVEL_WINE_SERVER_TESTS)
  quorvel_add_wine_server_tests(${CMAKE_BINARY_DIR}/wine-prefix)
endif()

if(CMAKE_CROSSCOMPILING OR QUORVEL_SANITIZE)
  return()
endif()
# The test programs added here link Debian's GoogleTest, as the tests' do.
find_package(GTest REQUIRED)

# Where the entries and test programs added here run and keep their files:
# with the test programs', in tests/ of the build tree.
set(quorvel_tests_binary_dir ${PROJECT_BINARY_DIR}/tests)
set(quorvel_tests_source_dir ${PROJECT_SOURCE_DIR}/tests)
set(quorvel_discovery_options DISCOVERY_TIMEOUT 30 WORKING_DIRECTORY ${quorvel_tests_binary_dir})

# quorvel_add_cross_test_program(NAME SOURCE...): a test program of this
# build's over a cross-build's programs, from the sources of tests/, kept
# with the other test programs, built as they are.
function(quorvel_add_cross_test_program name)
  list(TRANSFORM ARGN PREPEND ${quorvel_tests_source_dir}/)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${quorvel_tests_binary_dir})
  target_link_libraries(${name} PRIVATE GTest::gtest_main quorvel_test_options)
  quorvel_build_as_test(${name})
endfunction()

# Adds the entry TEST that lists the example and every seed of the fuzzer's
# corpus with this build's program and with PROGRAM of the cross-build
# BUILD, run as KIND says, and compares the two (see
# tests/program/listings_same.cmake).
function(quorvel_add_listing_comparison test build program kind)
  list(JOIN ${build}_EMULATOR " " run)
  add_test(NAME ${test}
           COMMAND ${CMAKE_COMMAND} -DPOSIX_PROGRAM=$<TARGET_FILE:quorvel>
                   -DOTHER_PROGRAM=${${build}_BINARY_DIR}/${program} "-DOTHER_RUN=${run}"
                   -DKIND=${kind} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                   -DWORK_DIR=${quorvel_tests_binary_dir}/${test}
                   -P ${quorvel_tests_source_dir}/program/listings_same.cmake)
endfunction()

# Adds the entry that runs a cross-build's own tests, JOBS at a time.
function(quorvel_add_cross_tests test build)
  cmake_parse_arguments(PARSE_ARGV 2 cross "" "JOBS" "")
  add_test(NAME ${test}
           COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${${build}_BINARY_DIR} --output-on-failure
                   --no-tests=error -j ${cross_JOBS})
endfunction()

# What a Linux build for another CPU adds besides: the process tests of
# this build (process_test and make_events_test), run again over that
# build's programs under its emulator, as TITLE.SUITE.TEST. Only the
# programs under test are emulated; the faults they are given are this
# machine's error numbers, which are Linux's on each of those CPUs. They
# are listed when the tests run: only the directory of a test program can
# list its tests when it is built.
function(quorvel_add_emulated_process_tests build title)
  set(build_dir ${${build}_BINARY_DIR})
  quorvel_emulator_command(emulator ${${build}_EMULATOR})
  foreach(test process_test make_events_test)
    gtest_discover_tests(${test} ${quorvel_discovery_options} DISCOVERY_MODE PRE_TEST
      TEST_PREFIX ${title}.
      EXTRA_ARGS --quorvel=${build_dir}/quorvel --make-events=${build_dir}/quorvel-make-events
                 --fault-injector=${build_dir}/tests/libquorvel_fault_injector.so
                 "--emulator=${emulator}")
    add_dependencies(${test} ${build})
  endforeach()
endfunction()

# quorvel_add_windows_tests(BUILD ENTRY...): what a Windows build adds
# besides its ENTRYs here: its Wine prefix's server, started before and
# ended after every test that runs its programs (the ENTRYs among them); and
# quorvel.exe on a terminal, with signals and under a file-size limit,
# tested from this side (tests/process/under_wine_test.cpp). The Windows
# builds are told apart by their variant: windows-x86's tests are X86.*,
# its server's WineServerX86Starts.
function(quorvel_add_windows_tests build)
  set(build_dir ${${build}_BINARY_DIR})
  set(variant "${QUORVEL_TARGET_${build}_VARIANT}")
  quorvel_add_wine_server_tests(${build_dir}/wine-prefix ${variant})
  string(TOLOWER "${variant}" test)
  string(REGEX REPLACE "(.+)" "\\1_" test "${test}")
  set(test under_wine_${test}test)
  quorvel_add_cross_test_program(${test} process/under_wine_test.cpp)
  target_link_libraries(${test} PRIVATE quorvel_process_support)
  target_compile_definitions(${test} PRIVATE
    QUORVEL_WINE_RUN="${PROJECT_SOURCE_DIR}/cmake/run/wine-run"
    QUORVEL_WINE_PREFIX="${build_dir}/wine-prefix"
    QUORVEL_WINDOWS_BINARY="${build_dir}/quorvel.exe"
    QUORVEL_CONSOLE_PARENT="${build_dir}/tests/windows/console_parent.exe")
  add_dependencies(${test} ${build})
  set(prefix "")
  if(variant)
    set(prefix TEST_PREFIX ${variant}.)
  endif()
  gtest_discover_tests(${test} ${quorvel_discovery_options} ${prefix}
                       PROPERTIES FIXTURES_REQUIRED ${QUORVEL_WINE_SERVER_FIXTURE})
  set_tests_properties(${ARGN} PROPERTIES FIXTURES_REQUIRED ${QUORVEL_WINE_SERVER_FIXTURE})
  set(${build}_WINE_SERVER_FIXTURE ${QUORVEL_WINE_SERVER_FIXTURE} PARENT_SCOPE)
endfunction()

# What the DOS build adds besides: what DOSBox cannot show, the start-up
# checks on an 8086 and a 286, from the bytes of QUORVEL.COM and of the
# record writer MKEVENTS.COM and the linker's maps of them; the record
# writer's cases under DOSBox, held to this build's writer
# (tests/dos/writer_cases.cmake); and listings held to the model.
function(quorvel_add_dos_tests build)
  foreach(image QUORVEL MKEVENTS)
    if(image STREQUAL "QUORVEL")
      set(test dos_start_checks_test)
      set(prefix "")
    else()
      set(test dos_writer_start_checks_test)
      set(prefix TEST_PREFIX MkEvents.)
    endif()
    quorvel_add_cross_test_program(${test} dos/start_checks_test.cpp dos/cpu_model.cpp)
    target_include_directories(${test} PRIVATE ${quorvel_tests_source_dir})
    target_compile_definitions(${test} PRIVATE
      QUORVEL_DOS_PROGRAM="${${build}_BINARY_DIR}/${image}.COM"
      QUORVEL_DOS_MAP="${${build}_BINARY_DIR}/${image}.MAP")
    add_dependencies(${test} ${build})
    gtest_discover_tests(${test} ${quorvel_discovery_options} ${prefix})
  endforeach()
  add_test(NAME WriterIsTheSameOnDos
           COMMAND ${CMAKE_COMMAND} -DDOSBOX_RUN=${PROJECT_SOURCE_DIR}/cmake/run/dosbox-run
                   -DDOS_DIR=${${build}_BINARY_DIR} -DWRITER=$<TARGET_FILE:quorvel-make-events>
                   -DEXAMPLE=${PROJECT_SOURCE_DIR}/examples/events.ra
                   -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                   -DWORK_DIR=${quorvel_tests_binary_dir}/WriterIsTheSameOnDos
                   -P ${quorvel_tests_source_dir}/dos/writer_cases.cmake)
  set_tests_properties(WriterIsTheSameOnDos PROPERTIES TIMEOUT 150)

  # The listings of schedules past 64 KiB under DOSBox, held to the model,
  # which the test driver inside DOS cannot use: one DOSBox run.
  quorvel_add_cross_test_program(dos_listing_test program/dos_listing_test.cpp)
  target_link_libraries(dos_listing_test PRIVATE quorvel_process_support)
  list(GET ${build}_EMULATOR 0 dosbox_run)
  target_compile_definitions(dos_listing_test PRIVATE
    QUORVEL_DOSBOX_RUN="${dosbox_run}"
    QUORVEL_DOS_TEST_DRIVER="${${build}_BINARY_DIR}/DOSTEST.COM")
  add_dependencies(dos_listing_test ${build})
  gtest_discover_tests(dos_listing_test ${quorvel_discovery_options})
endfunction()

# Each build of the table, by what its programs run on: Windows under Wine
# (QUORVEL_WINDOWS_TESTS), whose own tests start no Wine server of their
# own; DOS under DOSBox (QUORVEL_DOS_TESTS), whose own tests are one DOSBox
# run for all the cases and one for the start-up checks; and Linux on other
# CPUs under qemu-user (QUORVEL_LINUX_CROSS_TESTS), whose own tests are all
# but the process tests, which this build's run over its programs.
quorvel_read_targets()
foreach(build IN LISTS QUORVEL_TARGETS)
  set(emulator "${QUORVEL_TARGET_${build}_EMULATOR}")
  set(options "")
  if(NOT QUORVEL_TARGET_${build}_TOOLCHAIN)
    continue()
  elseif(emulator STREQUAL "wine")
    set(kind WINDOWS)
    set(program quorvel.exe)
    set(options OPTIONS -DQUORVEL_WINE_SERVER_TESTS=OFF)
    set(wanted ${QUORVEL_WINDOWS_TESTS})
  elseif(emulator STREQUAL "dosbox")
    set(kind DOS)
    set(program DOSTEST.COM)
    set(wanted ${QUORVEL_DOS_TESTS})
  else()
    set(kind LINUX)
    set(program quorvel)
    set(options OPTIONS -DQUORVEL_PROCESS_TESTS=OFF)
    set(wanted ${QUORVEL_LINUX_CROSS_TESTS})
  endif()
  if(NOT wanted)
    continue()
  endif()
  quorvel_add_cross_build(${build} TARGET ${build} TESTS BUILD_TYPE ${CMAKE_BUILD_TYPE} ${options})
  if(NOT ${build}_FOUND)
    continue()
  endif()
  # wine gives Wine, qemu-aarch64 Qemu.
  string(REGEX REPLACE "-.*" "" runner "${emulator}")
  string(SUBSTRING "${runner}" 0 1 initial)
  string(SUBSTRING "${runner}" 1 -1 rest)
  string(TOUPPER "${initial}" initial)
  set(title ${QUORVEL_TARGET_${build}_TITLE})
  set(own_tests ${title}TestsUnder${initial}${rest})
  set(listings ListingsAreTheSameOn${title})
  quorvel_add_cross_tests(${own_tests} ${build} JOBS ${QUORVEL_TARGET_${build}_JOBS})
  quorvel_add_listing_comparison(${listings} ${build} ${program} ${kind})
  if(kind STREQUAL "WINDOWS")
    quorvel_add_windows_tests(${build} ${own_tests} ${listings})
  elseif(kind STREQUAL "DOS")
    quorvel_add_dos_tests(${build})
  else()
    quorvel_add_emulated_process_tests(${build} ${title})
  endif()
endforeach()

# A maintainer steps through the program in a Debug build, which must link
# without the C++ run-time as the optimised one does, and list alike. So
# an optimised test build makes the program and the record writer
# unoptimised too, without their tests, natively and for 64-bit Windows,
# and compares the program's listings in each with this build's. The Windows one runs in the Windows build's Wine
# prefix, under the server its tests start.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  quorvel_add_cross_build(debug TARGET native BUILD_TYPE Debug)
  if(debug_FOUND)
    quorvel_add_listing_comparison(ListingsAreTheSameInTheDebugBuild debug quorvel LINUX)
  endif()
  if(windows_FOUND)
    quorvel_add_cross_build(windows-debug TARGET windows BUILD_TYPE Debug)
  endif()
  if(windows-debug_FOUND)
    set(windows-debug_EMULATOR "${windows_EMULATOR}")
    set(test ListingsAreTheSameInTheWindowsDebugBuild)
    quorvel_add_listing_comparison(${test} windows-debug quorvel.exe WINDOWS)
    set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED ${windows_WINE_SERVER_FIXTURE})
  endif()
endif()
