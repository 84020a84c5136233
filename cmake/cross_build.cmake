# Cross-builds of the program inside this build tree: for the tests, a
# build of another system or CPU whose own tests run as one entry of this
# tree's, or one of another build type; for the packages, an optimised
# build of the program, installed stripped. Each is a build tree of its own under this one, made with a
# build of targets.txt (its toolchain file of cmake/), and built whenever
# this tree is.
include(ExternalProject)
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)

# quorvel_add_cross_build(NAME TARGET BUILD BUILD_TYPE TYPE
#                         [TESTS] [INSTALL] [OPTIONS -DNAME=VALUE...])
#
# Makes the target NAME, which configures and builds the tree
# ${CMAKE_BINARY_DIR}/NAME as the build BUILD of targets.txt (with its
# toolchain file, or with this build's compiler for the native one) in
# build type TYPE, with its tests when TESTS is given
# (and without them otherwise), then installs it stripped into
# NAME/installed when INSTALL is given. It needs the toolchain's compiler
# and the build's emulator (and for DOS the headers the program uses), and
# a toolchain that takes that build type: when one is missing, nothing is
# added and the reason is said.
#
# Gives back, in the caller's scope:
#   NAME_FOUND        whether the build was added;
#   NAME_BINARY_DIR   its build tree;
#   NAME_INSTALL_DIR  where it installs (with INSTALL);
#   NAME_EMULATOR     the command its programs run under here.
# A name is one tree: it can be added once only, so that two builds never
# share a tree in two build types.
function(quorvel_add_cross_build name)
  cmake_parse_arguments(PARSE_ARGV 1 cross "TESTS;INSTALL" "TARGET;BUILD_TYPE" "OPTIONS")
  quorvel_read_targets()
  if(NOT cross_TARGET IN_LIST QUORVEL_TARGETS OR NOT cross_BUILD_TYPE)
    message(FATAL_ERROR "quorvel_add_cross_build(${name}): a TARGET of targets.txt and BUILD_TYPE are needed")
  endif()
  get_property(taken GLOBAL PROPERTY QUORVEL_CROSS_BUILDS)
  if(name IN_LIST taken)
    message(FATAL_ERROR "quorvel_add_cross_build(${name}): that build tree is made already")
  endif()
  set(${name}_FOUND FALSE PARENT_SCOPE)
  # What the toolchain file sets, as it would set it in the build's own
  # tree: its compiler and the command its programs run under.
  set(binary_dir ${CMAKE_BINARY_DIR}/${name})
  set(CMAKE_BINARY_DIR ${binary_dir})
  set(QUORVEL_PROBING_TOOLCHAIN ON)
  set(emulator "")
  set(compiler_argument -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER})
  if(QUORVEL_TARGET_${cross_TARGET}_TOOLCHAIN)
    set(toolchain ${PROJECT_SOURCE_DIR}/cmake/${QUORVEL_TARGET_${cross_TARGET}_TOOLCHAIN})
    include(${toolchain})
    set(emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
    set(compiler_argument -DCMAKE_TOOLCHAIN_FILE=${toolchain})
  endif()
  # A toolchain that takes some build types alone names them.
  if(DEFINED QUORVEL_BUILD_TYPES AND NOT cross_BUILD_TYPE IN_LIST QUORVEL_BUILD_TYPES)
    list(JOIN QUORVEL_BUILD_TYPES ", " types)
    message(STATUS "${name} left out: its toolchain takes the build types ${types}, "
                   "not ${cross_BUILD_TYPE}")
    return()
  endif()
  foreach(program IN ITEMS ${CMAKE_CXX_COMPILER} ${QUORVEL_TARGET_${cross_TARGET}_EMULATOR})
    string(MAKE_C_IDENTIFIER "QUORVEL_TOOL_${program}" variable)
    find_program(${variable} ${program})
    if(NOT ${variable})
      message(STATUS "${name} left out: it needs ${program}")
      return()
    endif()
  endforeach()
  # The DOS toolchain needs clang, and the headers the program uses
  # (Debian's 32-bit libstdc++ ones, as the toolchain's flags reach them).
  if(QUORVEL_DOS)
    set(status 1)
    if(QUORVEL_CLANG)
      execute_process(COMMAND ${QUORVEL_CLANG} ${QUORVEL_DOS_CXX_FLAGS} -std=c++20 -fsyntax-only
                              -include cstdint -include span -include string_view -include algorithm
                              -x c++ /dev/null
                      RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    endif()
    if(NOT status EQUAL 0)
      message(STATUS "${name} left out: it needs clang++ and Debian's 32-bit C++ headers "
                     "(its packages in cmake/targets.txt)")
      return()
    endif()
  endif()
  set_property(GLOBAL APPEND PROPERTY QUORVEL_CROSS_BUILDS ${name})

  if(cross_TESTS)
    set(tests ON)
  else()
    set(tests OFF)
  endif()
  if(cross_INSTALL)
    set(install_dir ${binary_dir}/installed)
    set(install_command ${CMAKE_COMMAND} --install ${binary_dir} --strip --prefix ${install_dir})
    set(${name}_INSTALL_DIR ${install_dir} PARENT_SCOPE)
  else()
    set(install_command "")
  endif()
  ExternalProject_Add(${name}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${binary_dir}
    CMAKE_GENERATOR ${CMAKE_GENERATOR}
    CMAKE_ARGS ${compiler_argument}
               -DCMAKE_BUILD_TYPE=${cross_BUILD_TYPE} -DQUORVEL_TESTS=${tests}
               -DQUORVEL_WERROR=${QUORVEL_WERROR} -DQUORVEL_LIGHT_TESTS=${QUORVEL_LIGHT_TESTS}
               -DQUORVEL_BENCH=OFF
               -DCMAKE_EXPORT_COMPILE_COMMANDS=${CMAKE_EXPORT_COMPILE_COMMANDS}
               ${cross_OPTIONS}
    BUILD_ALWAYS ON
    # One build at a time, each as parallel as its own build tool makes it
    # (CMAKE_BUILD_PARALLEL_LEVEL, when set), rather than all of them at once
    # at that width each.
    USES_TERMINAL_CONFIGURE ON
    USES_TERMINAL_BUILD ON
    INSTALL_COMMAND "${install_command}")
  set(${name}_BINARY_DIR ${binary_dir} PARENT_SCOPE)
  set(${name}_EMULATOR "${emulator}" PARENT_SCOPE)
  set(${name}_FOUND TRUE PARENT_SCOPE)
endfunction()
