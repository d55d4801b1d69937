# One of the install rules (included from cmake_install.cmake). Writes the
# Debian changelog, gzip -9n compressed, into the documentation directory,
# its trailer lines naming CHISQUARE_PACKAGE_MAINTAINER. cpack sets that
# variable when it builds the package; without it there is nothing to do.
#
# Set by the install rule: CHISQUARE_CHANGELOG_SOURCE (packaging/changelog),
# CHISQUARE_CHANGELOG_DIR (relative to the prefix), CHISQUARE_CHANGELOG_VERSION
# (the package's version) and CHISQUARE_GZIP.
if(NOT DEFINED CHISQUARE_PACKAGE_MAINTAINER)
  return()
endif()

file(STRINGS ${CHISQUARE_CHANGELOG_SOURCE} chisquare_changelog_top LIMIT_COUNT 1)
if(NOT chisquare_changelog_top MATCHES "^chisquare \\(([^)]*)\\) ")
  message(FATAL_ERROR "${CHISQUARE_CHANGELOG_SOURCE}: the first line is not a changelog entry")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL CHISQUARE_CHANGELOG_VERSION)
  message(FATAL_ERROR "${CHISQUARE_CHANGELOG_SOURCE} has no entry for version "
    "${CHISQUARE_CHANGELOG_VERSION} at the top (it starts with ${CMAKE_MATCH_1})")
endif()

set(chisquare_doc_dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${CHISQUARE_CHANGELOG_DIR}")
set(chisquare_changelog "${chisquare_doc_dir}/changelog")
message(STATUS "Installing: ${chisquare_changelog}.gz")
configure_file(${CHISQUARE_CHANGELOG_SOURCE} ${chisquare_changelog} @ONLY)
execute_process(COMMAND ${CHISQUARE_GZIP} -9n -f ${chisquare_changelog} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip ${chisquare_changelog} failed: ${rc}")
endif()
file(CHMOD ${chisquare_changelog}.gz
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_PREFIX}/${CHISQUARE_CHANGELOG_DIR}/changelog.gz")
