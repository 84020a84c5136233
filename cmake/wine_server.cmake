# The tests that run Windows programs under Wine (cmake/run/wine-run) share
# the Wine server of their prefix. The two tests added here, which every
# such test requires as the fixture quorvel_wine_server, start it before
# the first of them, so that no timed test waits for a new prefix, and end
# it after the last, so that it never shuts down while a program starts.
# A second prefix in the same tree is given a name, say X86: its tests are
# WineServerX86Starts and WineServerX86Stops, its fixture
# quorvel_wine_server_x86. The fixture's name is given back in
# QUORVEL_WINE_SERVER_FIXTURE.
function(quorvel_add_wine_server_tests prefix)
  set(scripts ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/run)
  # ARGN, not ARGV1: that would be a calling function's when none is given.
  set(variant "${ARGN}")
  set(name WineServer${variant})
  set(fixture quorvel_wine_server)
  if(variant)
    string(TOLOWER "${fixture}_${variant}" fixture)
  endif()
  add_test(NAME ${name}Starts COMMAND ${scripts}/wine-start ${prefix})
  add_test(NAME ${name}Stops COMMAND ${scripts}/wine-stop ${prefix})
  set_tests_properties(${name}Starts PROPERTIES FIXTURES_SETUP ${fixture})
  set_tests_properties(${name}Stops PROPERTIES FIXTURES_CLEANUP ${fixture})
  set(QUORVEL_WINE_SERVER_FIXTURE ${fixture} PARENT_SCOPE)
endfunction()
