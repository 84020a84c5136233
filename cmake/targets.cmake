# Reads cmake/targets.txt, the table of the program's builds (its columns
# are described there):
#   quorvel_read_targets()
# sets, in the caller's scope, QUORVEL_TARGETS to the builds' names in the
# table's order, and for each NAME
#   QUORVEL_TARGET_NAME_TOOLCHAIN  its toolchain file's name in cmake/
#   QUORVEL_TARGET_NAME_EMULATOR   the program its programs run on
#   QUORVEL_TARGET_NAME_DEB        its Debian package's architecture
#   QUORVEL_TARGET_NAME_ZIP        its zip's name
#   QUORVEL_TARGET_NAME_JOBS       how many of its tests run at once
#   QUORVEL_TARGET_NAME_PACKAGES   the Debian packages it needs, a list
#   QUORVEL_TARGET_NAME_TITLE      its name as a test's name begins:
#                                  linux-arm64 gives LinuxArm64
#   QUORVEL_TARGET_NAME_VARIANT    the title's words after the first, which
#                                  tell the builds of one system apart:
#                                  windows-x86 gives X86, windows nothing
# with each "none" as an empty value. Read by the builds, and by the
# toolchain files, as included in each build's project().
set(QUORVEL_TARGETS_FILE ${CMAKE_CURRENT_LIST_DIR}/targets.txt)

function(quorvel_read_targets)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUORVEL_TARGETS_FILE})
  file(STRINGS ${QUORVEL_TARGETS_FILE} lines REGEX "^[^#]")
  set(fields TOOLCHAIN EMULATOR DEB ZIP JOBS PACKAGES)
  set(names "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" values "${line}")
    list(LENGTH values count)
    if(NOT count EQUAL 7)
      message(FATAL_ERROR "${QUORVEL_TARGETS_FILE}: not 7 fields: ${line}")
    endif()
    list(POP_FRONT values name)
    if(name IN_LIST names)
      message(FATAL_ERROR "${QUORVEL_TARGETS_FILE}: ${name} is there twice")
    endif()
    list(APPEND names ${name})
    foreach(field IN LISTS fields)
      list(POP_FRONT values value)
      if(value STREQUAL "none")
        set(value "")
      endif()
      string(REPLACE "," ";" value "${value}")
      set(QUORVEL_TARGET_${name}_${field} "${value}" PARENT_SCOPE)
    endforeach()
    # linux-arm64: Linux and Arm64, the first word and the rest.
    string(REPLACE "-" ";" words "${name}")
    set(title "")
    foreach(word IN LISTS words)
      string(SUBSTRING "${word}" 0 1 initial)
      string(SUBSTRING "${word}" 1 -1 rest)
      string(TOUPPER "${initial}" initial)
      list(APPEND title "${initial}${rest}")
    endforeach()
    list(POP_FRONT title first_word)
    list(JOIN title "" variant)
    set(QUORVEL_TARGET_${name}_TITLE "${first_word}${variant}" PARENT_SCOPE)
    set(QUORVEL_TARGET_${name}_VARIANT "${variant}" PARENT_SCOPE)
  endforeach()
  set(QUORVEL_TARGETS "${names}" PARENT_SCOPE)
endfunction()

# Sets VARIABLE to the name of the build whose toolchain file is FILE
# (a path, or a name in cmake/), or to nothing.
function(quorvel_target_of_toolchain variable file)
  quorvel_read_targets()
  get_filename_component(file "${file}" NAME)
  set(${variable} "" PARENT_SCOPE)
  foreach(name IN LISTS QUORVEL_TARGETS)
    if(QUORVEL_TARGET_${name}_TOOLCHAIN STREQUAL file)
      set(${variable} ${name} PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# Sets VARIABLE to the Debian package of the C library that the .deb of the
# build NAME (a Linux build for another CPU) is made and tested against:
# libc6:ARCHITECTURE where its row's packages name it, installed here as a
# foreign architecture, else the copy that its cross-compiler brings,
# libc6-ARCHITECTURE-cross, the library its programs are linked with
# (where libc6:ARCHITECTURE cannot be installed beside this machine's
# libc6: see docs/packaging.md).
function(quorvel_target_c_library variable name)
  quorvel_read_targets()
  set(architecture "${QUORVEL_TARGET_${name}_DEB}")
  if("libc6:${architecture}" IN_LIST QUORVEL_TARGET_${name}_PACKAGES)
    set(${variable} "libc6:${architecture}" PARENT_SCOPE)
  else()
    set(${variable} "libc6-${architecture}-cross" PARENT_SCOPE)
  endif()
endfunction()
