# The tests that run Windows programs under Wine (cmake/wine-run) share the
# Wine server of their prefix. The two tests added here, which every such
# test requires as the fixture quorvel_wine_server, start it before the
# first of them, so that no timed test waits for a new prefix, and end it
# after the last, so that it never shuts down while a program starts.
function(quorvel_add_wine_server_tests prefix)
  set(scripts ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  add_test(NAME WineServerStarts COMMAND ${scripts}/wine-start ${prefix})
  add_test(NAME WineServerStops COMMAND ${scripts}/wine-stop ${prefix})
  set_tests_properties(WineServerStarts PROPERTIES FIXTURES_SETUP quorvel_wine_server)
  set_tests_properties(WineServerStops PROPERTIES FIXTURES_CLEANUP quorvel_wine_server)
endfunction()
