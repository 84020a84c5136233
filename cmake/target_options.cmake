# Holds every target of the project's own to its flags: each that compiles
# or links anything must reach quorvel_common_options (the top-level
# CMakeLists.txt), directly or through a target that it links for its
# usage (quorvel_program_options, say), so that no library or test program
# added later misses the warnings as errors, the sanitizers or the Windows
# link. A target whose property QUORVEL_UNSANITIZED says why it must be
# built without the sanitizers need only reach quorvel_warnings. Targets
# built here from elsewhere (GoogleTest's) are not held.
#   quorvel_check_target_options()
# fails the configure, naming the targets that miss it.

# Sets VARIABLE to whether TARGET's usage reaches the target WANTED: its
# LINK_LIBRARIES, and theirs in turn through their INTERFACE_LINK_LIBRARIES
# (what a static library links privately, $<LINK_ONLY:...>, carries no
# compile options on, and is not followed).
function(quorvel_target_reaches variable target wanted)
  get_target_property(queue ${target} LINK_LIBRARIES)
  set(seen "")
  while(queue)
    list(POP_FRONT queue item)
    if(item STREQUAL wanted)
      set(${variable} TRUE PARENT_SCOPE)
      return()
    endif()
    if(item MATCHES "^\\$<" OR NOT TARGET ${item} OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND queue ${interface})
    endif()
  endwhile()
  set(${variable} FALSE PARENT_SCOPE)
endfunction()

function(quorvel_check_target_options)
  set(directories ${PROJECT_SOURCE_DIR})
  set(missing "")
  while(directories)
    list(POP_FRONT directories directory)
    get_directory_property(subdirectories DIRECTORY ${directory} SUBDIRECTORIES)
    list(APPEND directories ${subdirectories})
    string(FIND "${directory}/" "${PROJECT_SOURCE_DIR}/" at)
    if(NOT at EQUAL 0)
      continue()
    endif()
    get_directory_property(targets DIRECTORY ${directory} BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
        set(wanted quorvel_common_options)
        get_target_property(unsanitized ${target} QUORVEL_UNSANITIZED)
        if(unsanitized)
          set(wanted quorvel_warnings)
        endif()
        quorvel_target_reaches(reached ${target} ${wanted})
        if(NOT reached)
          list(APPEND missing ${target})
        endif()
      endif()
    endforeach()
  endwhile()
  if(missing)
    list(JOIN missing ", " missing)
    message(FATAL_ERROR "These targets link neither quorvel_common_options nor a target that "
                        "carries it, and so miss the warnings, the sanitizers or the Windows "
                        "link: ${missing}")
  endif()
endfunction()
