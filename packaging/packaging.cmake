# Installation and the Debian package. Included at the end of the top-level
# CMakeLists.txt, after the chisquare target exists.
#
#   cmake --install build --prefix /usr/local     # straight into a prefix
#   cd build && cpack -G DEB                      # chisquare_VERSION_amd64.deb
include(GNUInstallDirs)

set(CHISQUARE_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})

if(TARGET chisquare)
  install(TARGETS chisquare RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CHISQUARE_PACKAGING_DIR}/chisquare.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CHISQUARE_PACKAGING_DIR}/chisquare.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

if(CHISQUARE_BUILD_TESTS)
  # Hints (such as one about more than one main category) are advice; an
  # error or a warning fails.
  find_program(CHISQUARE_DESKTOP_FILE_VALIDATE desktop-file-validate)
  if(CHISQUARE_DESKTOP_FILE_VALIDATE)
    add_test(NAME packaging.desktop_entry
      COMMAND ${CHISQUARE_DESKTOP_FILE_VALIDATE} ${CHISQUARE_PACKAGING_DIR}/chisquare.desktop)
    set_tests_properties(packaging.desktop_entry PROPERTIES
      FAIL_REGULAR_EXPRESSION "error:|warning:")
  endif()
  if(TARGET chisquare)
    # The install rules themselves: install the built tree into a scratch
    # root and look for the three files where desktops expect them.
    add_test(NAME packaging.install_layout
      COMMAND ${CMAKE_COMMAND}
        -DBUILD_DIR=${CMAKE_BINARY_DIR}
        -DROOT=${CMAKE_BINARY_DIR}/packaging_install_check
        -DBINDIR=${CMAKE_INSTALL_BINDIR}
        -DDATADIR=${CMAKE_INSTALL_DATADIR}
        -P ${CHISQUARE_PACKAGING_DIR}/check_install.cmake)
  endif()
endif()

# The Debian package. Its version is the project's; shared-library
# dependencies (the Qt 6 runtime) come from dpkg-shlibdeps, the font the
# window asks for is named here.
set(CPACK_PACKAGE_NAME chisquare)
set(CPACK_PACKAGE_VERSION ${CMAKE_PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Chisquare developers")
set(CPACK_PACKAGE_CONTACT "Chisquare developers <chisquare@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "calculator of chi-square distribution critical values")
set(CPACK_PACKAGE_DESCRIPTION
  "Chisquare is a small desktop calculator: given an upper-tail probability p
and the degrees of freedom df, it shows the critical value x with
P(X > x) = p to 9 significant digits, computed in 80-bit extended precision
by integrating the density and solving with Newton's iteration. The window
is in Japanese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic")
include(CPack)
