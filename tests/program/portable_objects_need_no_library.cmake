# Fails when an object above a program's system layer needs a symbol that
# none of the program's own objects defines, beyond the few that the
# compiler and the C++ headers call on their own:
#   -DREADELF= or -DNM=, -DPORTABLE=<objects;...> -DOWN=<objects;...> -DPROGRAM=
# PORTABLE are the objects above the system layer; OWN every object and
# library of the program's own, the system layer's among them. So the code
# above the system layer needs neither the C library nor the C++ run-time
# (no operator new, no exception, no stdio): what it needs of the system,
# it asks of its own system layer. The few allowed are the ones that the
# DOS build's start-up code supplies in place of a C library
# (src/platform/dos/memory.cpp), and, on Windows, the start-up hook
# __main that the compiler puts first in main; on 32-bit Windows every C
# name has a leading underscore.
#
# An ELF object is read with readelf, which reads its own symbol table:
# nm reads an object optimised at link time through the compiler's plugin,
# whose table leaves out the calls the compiler knows (malloc, puts), so
# those objects carry their code as well (-ffat-lto-objects, in the
# top-level CMakeLists.txt). Windows objects, never so optimised, are read
# with nm.
set(allowed "^_?(memcpy|memmove|memset|memcmp|memchr|strlen|__main)$")
# And the table of a position-independent program, which the linker makes
# (on 32-bit x86 and ARM).
string(APPEND allowed "|^_GLOBAL_OFFSET_TABLE_$")
# symbols(OUT KIND FILE): the symbols FILE defines (KIND DEFINED) or needs
# (KIND UNDEFINED).
function(symbols out kind file)
  set(found "")
  if(READELF)
    execute_process(COMMAND "${READELF}" -sW "${file}" OUTPUT_VARIABLE listing
                    RESULT_VARIABLE status)
    string(REPLACE "\n" ";" lines "${listing}")
    foreach(line IN LISTS lines)
      # Num: Value Size Type Bind Vis Ndx Name (a large size in hexadecimal)
      if(NOT line MATCHES "^ *[0-9]+: +[0-9a-f]+ +(0x)?[0-9a-f]+ +[A-Z_]+ +(GLOBAL|WEAK) +[A-Z_]+ +([A-Z0-9]+) +([^ ]+)$")
        continue()
      endif()
      set(name "${CMAKE_MATCH_4}")
      if(CMAKE_MATCH_3 STREQUAL "UND")
        set(section UNDEFINED)
      else()
        set(section DEFINED)
      endif()
      if(section STREQUAL kind)
        list(APPEND found "${name}")
      endif()
    endforeach()
  else()
    if(kind STREQUAL "UNDEFINED")
      set(option --undefined-only)
    else()
      set(option --defined-only)
    endif()
    execute_process(COMMAND "${NM}" ${option} --format=posix "${file}" OUTPUT_VARIABLE listing
                    RESULT_VARIABLE status)
    string(REGEX MATCHALL "(^|\n)[^ \n:]+ [A-Za-z]" entries "${listing}")
    foreach(entry IN LISTS entries)
      string(REGEX REPLACE "^\n?([^ ]+) .*" "\\1" symbol "${entry}")
      list(APPEND found "${symbol}")
    endforeach()
  endif()
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot read the symbols of ${file}")
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(defined "")
foreach(file IN LISTS OWN)
  symbols(symbols DEFINED "${file}")
  list(APPEND defined ${symbols})
endforeach()
list(REMOVE_DUPLICATES defined)
set(faults "")
foreach(object IN LISTS PORTABLE)
  symbols(needed UNDEFINED "${object}")
  foreach(symbol IN LISTS needed)
    if(symbol MATCHES "${allowed}")
      continue()
    endif()
    list(FIND defined "${symbol}" found)
    if(found EQUAL -1)
      get_filename_component(name "${object}" NAME)
      list(APPEND faults "${name}: ${symbol}")
    endif()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " shown)
  message(FATAL_ERROR "${PROGRAM}: above its system layer, objects need what it does not define:\n  ${shown}")
endif()
list(LENGTH PORTABLE count)
message(STATUS "${PROGRAM}: ${count} objects above the system layer need only its own")
