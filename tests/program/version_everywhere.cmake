# The version a user reads in the README's banner and in every manual page
# must be the one the program shows, which comes from project(VERSION).
# Run as: cmake -DVERSION=... -DSOURCE_DIR=... -P version_everywhere.cmake
set(banner "Quorvel v${VERSION} - ")
file(READ ${SOURCE_DIR}/README.md readme)
string(FIND "${readme}" "${banner}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "README.md shows no banner \"${banner}...\"")
endif()

file(GLOB pages ${SOURCE_DIR}/docs/*.[1-8])
if(NOT pages)
  message(FATAL_ERROR "no manual pages in ${SOURCE_DIR}/docs")
endif()
foreach(page ${pages})
  file(STRINGS ${page} title REGEX "^\\.TH ")
  if(NOT title MATCHES "\"Quorvel ${VERSION}\"")
    message(FATAL_ERROR "${page}: its title line \"${title}\" does not name Quorvel ${VERSION}")
  endif()
endforeach()
