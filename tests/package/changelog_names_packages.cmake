# The changelog's last entry, which every Debian package carries, names
# every package the build made: each .deb's architecture, each Windows
# zip's width, the DOS zip and the FreeDOS package. A package added to the
# build and not to the changelog fails here.
#   -DCHANGELOG= -DPACKAGES=the build's packages/
cmake_minimum_required(VERSION 3.25)
file(READ "${CHANGELOG}" changelog)
# The last entry is the first: up to its trailer line.
string(FIND "${changelog}" "\n -- " trailer_at)
string(SUBSTRING "${changelog}" 0 ${trailer_at} entry)
string(REGEX REPLACE "[ \n]+" " " entry "${entry}")

file(GLOB_RECURSE packages LIST_DIRECTORIES false RELATIVE "${PACKAGES}" "${PACKAGES}/*")
list(SORT packages)
if(NOT packages)
  message(FATAL_ERROR "${PACKAGES} holds no package")
endif()
foreach(package IN LISTS packages)
  if(package MATCHES "^quorvel_[^_]+_([a-z0-9]+)\\.deb$")
    set(words "${CMAKE_MATCH_1}")
  elseif(package MATCHES "-windows-x86_64\\.zip$")
    set(words "64-bit Windows")
  elseif(package MATCHES "-windows-x86\\.zip$")
    set(words "32-bit Windows")
  elseif(package MATCHES "^freedos/")
    set(words "FreeDOS package")
  elseif(package MATCHES "-dos\\.zip$")
    set(words "DOS, a zip")
  else()
    message(FATAL_ERROR "${package}: a package this test does not know")
  endif()
  if(NOT entry MATCHES "[^A-Za-z0-9]${words}[^A-Za-z0-9]")
    message(FATAL_ERROR "the changelog's last entry does not name ${package} ('${words}')")
  endif()
  message(STATUS "the changelog names ${package}")
endforeach()
