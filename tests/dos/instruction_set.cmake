# Every object the DOS build compiled holds only instructions that a 386
# runs. -march=i386 keeps the compiler from most later ones, but not from
# all: it still turns a byte-order swap into the 486's BSWAP, which stops a
# 386 with an invalid opcode, and only on the path that reaches it. The
# objects are disassembled whole, so a path that no test runs is looked at
# too. The code is 16-bit: objdump reads it as the 8086 mode.
#   -DBUILD_DIR= -DOBJDUMP=
cmake_policy(SET CMP0009 NEW)
file(GLOB_RECURSE objects "${BUILD_DIR}/*.obj")
list(FILTER objects INCLUDE REGEX "\\.dir/")
list(FILTER objects EXCLUDE REGEX "/CMakeFiles/(CMakeTmp|_CMake[^/]*|[0-9][^/]*)/")
if(NOT objects)
  message(FATAL_ERROR "no objects found under ${BUILD_DIR}")
endif()
# The 486's, the Pentium's and later ones', as objdump names them; the long
# NOPs that padding could use are the Pentium Pro's; and any of the
# coprocessor's (their names begin with f), which a 386 may not have. (UD2,
# the compiler's trap, stops a 386 as well: it is an invalid opcode there.)
set(newer "bswap|cmpxchg[0-9a-z]*|xadd|invd|wbinvd|invlpg|cpuid|rdtsc|rdmsr|wrmsr|rsm|cmov[a-z]*|f[a-z0-9]*|nop[wl]|emms|sysenter|sysexit|syscall|[a-z0-9]+ +[^\n]*%x?mm[0-9]")
set(found "")
foreach(object IN LISTS objects)
  execute_process(COMMAND "${OBJDUMP}" -d -M i8086 --no-show-raw-insn "${object}"
                  OUTPUT_VARIABLE code RESULT_VARIABLE status ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} could not read ${object}: ${error}")
  endif()
  string(REGEX MATCHALL "[^\n]*\t(${newer})[ \t\n][^\n]*" lines "${code}")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH name "${BUILD_DIR}" "${object}")
    string(APPEND found "  ${name}: ${line}\n")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "instructions that a 386 does not have:\n${found}")
endif()
list(LENGTH objects count)
message(STATUS "${count} objects, every instruction a 386's")
