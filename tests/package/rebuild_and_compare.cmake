# Makes every package again, after the build that made them here, once:
# where reprotest is installed, under its variations (build path, time,
# time zone, locale, umask, environment, home, PATH, kernel name, CPUs,
# ASLR, and the order of directory entries where disorderfs is
# installed), with this build as reprotest's control and its clock 397
# days ahead; elsewhere from a copy of the source in another directory
# (so another build directory), with another umask, time zone and locale
# and, where faketime is installed, on a clock 397 days ahead. Fails
# unless that build made the same packages, to the byte, as this build
# did. Whatever this build put in packages/ is compared, so a package
# added later is checked as soon as it is made.
# Where the bytes differ, diffoscope (where installed) says where, in the
# failure and in a report in WORK_DIR, which is kept.
#   -DSOURCE_DIR= -DPACKAGES=this build's packages/ -DWORK_DIR=
#   [-DDIFFOSCOPE=] [-DFAKETIME=] [-DREPROTEST=] [-DDISORDERFS=]
cmake_minimum_required(VERSION 3.25)
include("${SOURCE_DIR}/cmake/source_date_epoch.cmake")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

file(GLOB packages LIST_DIRECTORIES false RELATIVE "${PACKAGES}" "${PACKAGES}/*")
list(SORT packages)
if(NOT packages)
  message(FATAL_ERROR "${PACKAGES} holds no package to compare")
endif()

# The copy has no git history, so its build is given the date this build
# took from the source (the last commit's, or SOURCE_DATE_EPOCH).
quorvel_source_date_epoch(epoch "${SOURCE_DIR}")

# The source as it stands, without its build trees or git's own files.
function(copy_source copy)
  file(MAKE_DIRECTORY "${copy}")
  execute_process(COMMAND tar -C "${SOURCE_DIR}" --exclude=./build --exclude=./.git -cf - .
                  COMMAND tar -C "${copy}" -xf -
                  RESULTS_VARIABLE statuses)
  if(NOT statuses STREQUAL "0;0")
    message(FATAL_ERROR "copying ${SOURCE_DIR} to ${copy}: statuses ${statuses}")
  endif()
endfunction()

# Runs a build command, given after COMMAND, in a copy of the source; its
# output goes to LOG. With BUILDS_MAY_DIFFER, status 1 is what reprotest
# says when its builds differ, which the comparison below shows.
function(build_packages copy log description)
  cmake_parse_arguments(PARSE_ARGV 3 build "BUILDS_MAY_DIFFER" "" "COMMAND")
  message(STATUS "building the packages in ${copy} (${description})")
  string(TIMESTAMP start "%s")
  execute_process(COMMAND ${build_COMMAND} WORKING_DIRECTORY "${copy}" OUTPUT_FILE "${log}"
                  ERROR_FILE "${log}" RESULT_VARIABLE status)
  string(TIMESTAMP end "%s")
  math(EXPR seconds "${end} - ${start}")
  if(build_BUILDS_MAY_DIFFER AND status EQUAL 1)
    message(STATUS "built in ${seconds} s, and the builds differ")
  elseif(NOT status EQUAL 0)
    message(FATAL_ERROR "the packages did not build in ${copy} (status ${status}): see ${log}")
  else()
    message(STATUS "built in ${seconds} s")
  endif()
endfunction()

# The package command's build steps, without its tests.
set(package_command "\"$0\" --preset package && \"$0\" --build --preset package -j 8 && \"$1\" --preset package")

# How far ahead the other build's clock runs.
set(clock_ahead 397)
set(made_packages "")
set(same_in_reprotest 0)
if(REPROTEST)
  # Its control is this build: its packages, laid out and dated as
  # reprotest lays out and dates what a build made. Its one build changes
  # every variation that needs neither other users nor namespaces, each
  # to another value than this build's: its clock, left to itself, would
  # run ahead by a random number of days.
  set(control "${WORK_DIR}/reprotest-control")
  file(MAKE_DIRECTORY "${control}/source-root/build/package")
  execute_process(COMMAND cp -a "${PACKAGES}" "${control}/source-root/build/package/packages"
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND sh -c "touch -d@0 . .. build/package/packages/*"
                  WORKING_DIRECTORY "${control}/source-root" COMMAND_ERROR_IS_FATAL ANY)
  set(vary "-user_group,-domain_host,time.faketimes=+${clock_ahead}days")
  if(NOT DISORDERFS)
    string(APPEND vary ",-fileordering")
  endif()
  set(copy "${WORK_DIR}/reprotest/quorvel")
  copy_source("${copy}")
  build_packages("${copy}" "${WORK_DIR}/reprotest.log" "reprotest --vary=${vary}" BUILDS_MAY_DIFFER COMMAND
    ${CMAKE_COMMAND} -E env "SOURCE_DATE_EPOCH=${epoch}"
    "${REPROTEST}" --verbosity 1 --min-cpus 8 "--vary=${vary}" --store-dir "${WORK_DIR}/reprotest-builds"
                   --control-build "${control}"
                   -c "sh -c '${package_command}' '${CMAKE_COMMAND}' '${CMAKE_CPACK_COMMAND}'"
                   . "build/package/packages/*")
  # Where its build made the control's bytes, reprotest leaves a link to
  # the control in its place: nothing is left to compare.
  set(experiment "${WORK_DIR}/reprotest-builds/experiment-1")
  if(IS_SYMLINK "${experiment}")
    set(same_in_reprotest 1)
  else()
    list(APPEND made_packages "${experiment}/source-root/build/package/packages")
  endif()
else()
  # Without reprotest: the variations that need nothing but the shell
  # and, for the clock, faketime.
  set(umask 077)
  set(settings TZ=KIR-14 LANG=C.UTF-8 LANGUAGE=fr)
  list(JOIN settings " " variations)
  string(PREPEND variations "umask ${umask}, ")
  set(clock "")
  if(FAKETIME)
    set(clock "${FAKETIME}" -f "+${clock_ahead}d")
    string(APPEND variations ", the clock ${clock_ahead} days ahead")
  endif()
  set(copy "${WORK_DIR}/second-build/elsewhere/quorvel-1.00")
  copy_source("${copy}")
  build_packages("${copy}" "${copy}.log" "${variations}" COMMAND
    ${CMAKE_COMMAND} -E env --unset=LC_ALL --unset=LANG --unset=LANGUAGE
    "SOURCE_DATE_EPOCH=${epoch}" ${settings} ${clock}
    sh -c "umask ${umask} && ${package_command}" "${CMAKE_COMMAND}" "${CMAKE_CPACK_COMMAND}")
  list(APPEND made_packages "${copy}/build/package/packages")
endif()

set(differences "")
foreach(copy_packages IN LISTS made_packages)
  file(GLOB made LIST_DIRECTORIES false RELATIVE "${copy_packages}" "${copy_packages}/*")
  list(SORT made)
  if(NOT made STREQUAL packages)
    message(FATAL_ERROR "${copy_packages} holds '${made}', this build's packages '${packages}'")
  endif()
  foreach(package IN LISTS packages)
    file(SHA256 "${PACKAGES}/${package}" here)
    file(SHA256 "${copy_packages}/${package}" there)
    if(here STREQUAL there)
      continue()
    endif()
    if(DIFFOSCOPE)
      string(MD5 report_name "${copy_packages}")
      set(report "${WORK_DIR}/${package}.${report_name}.diffoscope.txt")
      execute_process(COMMAND "${DIFFOSCOPE}" --text "${report}" --max-report-size 200000
                              "${PACKAGES}/${package}" "${copy_packages}/${package}"
                      OUTPUT_QUIET ERROR_QUIET)
      file(READ "${report}" said LIMIT 20000)
      string(APPEND differences "${package} differs in ${copy_packages} (${report}):\n${said}\n")
    else()
      string(APPEND differences "${package} differs in ${copy_packages} (install diffoscope to see where)\n")
    endif()
  endforeach()
endforeach()
if(differences)
  message(FATAL_ERROR "${differences}")
endif()

list(LENGTH made_packages builds)
math(EXPR builds "${builds} + 1 + ${same_in_reprotest}")
list(JOIN packages ", " package_names)
message(STATUS "the same bytes from ${builds} builds: ${package_names}")
# The copy is kept when something differs, for a closer look.
file(REMOVE_RECURSE "${WORK_DIR}")
