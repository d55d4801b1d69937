# Installation and the Debian package. Included at the end of the top-level
# CMakeLists.txt, after the chisquare target exists.
#
#   cmake --install build --prefix /usr/local     # straight into a prefix
#   cd build && cpack -G DEB                      # chisquare_VERSION_amd64.deb
#
# The package needs a maintainer: CHISQUARE_MAINTAINER ("Full Name
# <address>") if set, otherwise DEBFULLNAME and DEBEMAIL from the environment
# cpack runs in, as Debian's own tools take them.
include(GNUInstallDirs)

set(CHISQUARE_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(CHISQUARE_MAINTAINER "" CACHE STRING
  "Maintainer of the Debian package as \"Full Name <address>\"; empty: DEBFULLNAME and DEBEMAIL when cpack runs")

if(TARGET chisquare)
  find_program(CHISQUARE_GZIP gzip REQUIRED)

  # The manual page: its version filled in, then compressed the way Debian
  # wants it (best compression, no name or time stamp in the header).
  set(manual_page ${CMAKE_BINARY_DIR}/packaging/chisquare.1)
  configure_file(${CHISQUARE_PACKAGING_DIR}/chisquare.1 ${manual_page} @ONLY)
  add_custom_command(OUTPUT ${manual_page}.gz
    COMMAND ${CHISQUARE_GZIP} -9n -k -f ${manual_page}
    DEPENDS ${manual_page}
    COMMENT "Compressing the manual page"
    VERBATIM)
  add_custom_target(manual_page ALL DEPENDS ${manual_page}.gz)

  install(TARGETS chisquare RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The windows and pictures, which only chisquare runs: not on PATH; below
  # them the arbiter's module, which chisquare opens when a question needs it.
  install(TARGETS chisquare-gui RUNTIME DESTINATION ${CHISQUARE_GUI_DIR})
  install(TARGETS chisquare-arbiter LIBRARY DESTINATION ${CHISQUARE_MODULE_DIR})
  install(FILES ${CHISQUARE_PACKAGING_DIR}/chisquare.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CHISQUARE_PACKAGING_DIR}/chisquare.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${manual_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CHISQUARE_PACKAGING_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

  # The Debian changelog names its maintainer in each entry's trailer line,
  # and the maintainer is known only when cpack runs: cpack passes it in as
  # CHISQUARE_PACKAGE_MAINTAINER (see cpack_project.cmake) and the changelog
  # is written then, in place of @CHISQUARE_PACKAGE_MAINTAINER@ in
  # packaging/changelog, so that no name or address is kept in the tree. A
  # plain install has no maintainer and no changelog.
  install(CODE "
    set(CHISQUARE_CHANGELOG_SOURCE \"${CHISQUARE_PACKAGING_DIR}/changelog\")
    set(CHISQUARE_CHANGELOG_DIR \"${CMAKE_INSTALL_DOCDIR}\")
    set(CHISQUARE_CHANGELOG_VERSION \"${CMAKE_PROJECT_VERSION}\")
    set(CHISQUARE_GZIP \"${CHISQUARE_GZIP}\")
    include(\"${CHISQUARE_PACKAGING_DIR}/install_changelog.cmake\")")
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
    # root and look for the files where desktops and man expect them.
    add_test(NAME packaging.install_layout
      COMMAND ${CMAKE_COMMAND}
        -DBUILD_DIR=${CMAKE_BINARY_DIR}
        -DROOT=${CMAKE_BINARY_DIR}/packaging_install_check
        -DBINDIR=${CMAKE_INSTALL_BINDIR}
        -DGUIDIR=${CHISQUARE_GUI_DIR}
        -DMODULEDIR=${CHISQUARE_MODULE_DIR}
        -DDATADIR=${CMAKE_INSTALL_DATADIR}
        -DMANDIR=${CMAKE_INSTALL_MANDIR}
        -DDOCDIR=${CMAKE_INSTALL_DOCDIR}
        -DLICENSE=${CMAKE_SOURCE_DIR}/LICENSE
        -P ${CHISQUARE_PACKAGING_DIR}/check_install.cmake)

    # The compressed page as installed, formatted the way lintian formats
    # it; any message from groff or man fails.
    find_program(CHISQUARE_MAN man)
    find_program(CHISQUARE_LEXGROG lexgrog)
    if(CHISQUARE_MAN AND CHISQUARE_LEXGROG)
      add_test(NAME packaging.manual_page
        COMMAND ${CMAKE_COMMAND}
          -DMAN=${CHISQUARE_MAN}
          -DLEXGROG=${CHISQUARE_LEXGROG}
          -DPAGE=${manual_page}.gz
          -P ${CHISQUARE_PACKAGING_DIR}/check_manual_page.cmake)
    endif()

    # The package built from this tree, checked by lintian. Skipped (exit
    # status 77) without lintian or without anyone to name as maintainer.
    if(CHISQUARE_MAINTAINER STREQUAL "")
      set(maintainer_set no)
    else()
      set(maintainer_set yes)
    endif()
    add_test(NAME packaging.lintian
      COMMAND sh ${CHISQUARE_PACKAGING_DIR}/check_package.sh
        ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}
        ${CMAKE_BINARY_DIR}/packaging_lintian_check ${maintainer_set})
    # Both tests install the build tree, which writes its install manifest.
    set_tests_properties(packaging.install_layout packaging.lintian PROPERTIES
      RESOURCE_LOCK build_tree_install)
    set_tests_properties(packaging.lintian PROPERTIES
      SKIP_RETURN_CODE 77 TIMEOUT 300)
  endif()
endif()

# The Debian package. Its version is the project's; shared-library
# dependencies (the Qt 6 runtime) come from dpkg-shlibdeps, the font the
# window asks for is named here. The maintainer is settled at cpack time in
# cpack_project.cmake.
set(CPACK_PACKAGE_NAME chisquare)
set(CPACK_PACKAGE_VERSION ${CMAKE_PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Chisquare developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "calculator of chi-square distribution critical values")
set(CPACK_PACKAGE_DESCRIPTION
  "Chisquare is a small desktop calculator: given an upper-tail probability p
and the degrees of freedom df, it shows the critical value x with
P(X > x) = p to 9 significant digits, computed in 80-bit extended precision
by integrating the density and solving with Newton's iteration. The window
is in Japanese. A second window and the command line give critical values
and probabilities of both tails for any degrees of freedom, correctly
rounded, with batches, tables and the density drawn with its region
shaded.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-translations-l10n")
set(CPACK_CHISQUARE_MAINTAINER "${CHISQUARE_MAINTAINER}")
set(CPACK_PROJECT_CONFIG_FILE ${CHISQUARE_PACKAGING_DIR}/cpack_project.cmake)
include(CPack)
