# The packages a user installs, in a build configured with QUORVEL_PACKAGES
# (the `package` presets): the Debian package of this build, made by CPack,
# and zips of the Windows and the DOS program, each with a README.TXT, made
# by the build from cross-builds of their own. All of them land in
# packages/ of the build tree, and tests/package/ checks each of them.
option(QUORVEL_PACKAGES "Make the Windows and DOS zips, prepare the Debian package, add their tests" OFF)
if(NOT QUORVEL_PACKAGES)
  return()
endif()
if(WIN32 OR CMAKE_CROSSCOMPILING)
  message(FATAL_ERROR "The packages are made from a native build on Debian; it cross-builds the others")
endif()

set(QUORVEL_PACKAGE_DIR ${CMAKE_BINARY_DIR}/packages)
set(packaging_source_dir ${PROJECT_SOURCE_DIR}/packaging)

# Debian's documentation for every package: the copyright file in the
# machine-readable format, and the changelog (compressed at packaging time,
# with the manual pages, by compress_documentation.cmake).
install(FILES ${packaging_source_dir}/copyright ${packaging_source_dir}/changelog
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package holds whatever the install rules install, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quorvel developers <developers@quorvel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "print the event schedule of a host system as a text table")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${packaging_source_dir}/description.txt)
set(CPACK_PACKAGE_DIRECTORY ${QUORVEL_PACKAGE_DIR})
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends is what dpkg-shlibdeps finds the binaries need: the C library.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PRE_BUILD_SCRIPTS ${packaging_source_dir}/finish_debian_tree.cmake)
set(CPACK_QUORVEL_STRIP ${CMAKE_STRIP})
include(CPack)
set(QUORVEL_DEB ${QUORVEL_PACKAGE_DIR}/quorvel_${PROJECT_VERSION}_${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}.deb)

# The packaged record writer carries the parts of the C++ run-time it uses,
# so that the package, like the program, needs the C library alone.
target_link_options(quorvel-make-events PRIVATE -static-libstdc++ -static-libgcc)

enable_testing()
add_test(NAME DebianPackageInstallsListsAndRemovesCleanly
         COMMAND ${CMAKE_COMMAND} -DDEB=${QUORVEL_DEB} -DVERSION=${PROJECT_VERSION}
                 -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DWORK_DIR=${CMAKE_BINARY_DIR}/package_tests/deb
                 -P ${PROJECT_SOURCE_DIR}/tests/package/install_deb.cmake)
find_program(QUORVEL_LINTIAN lintian)
if(QUORVEL_LINTIAN)
  # Errors and warnings fail; the package carries no overrides.
  add_test(NAME DebianPackageIsLintianClean
           COMMAND ${QUORVEL_LINTIAN} --fail-on error,warning --info ${QUORVEL_DEB})
else()
  message(STATUS "lintian check of the Debian package left out: it needs lintian")
endif()
