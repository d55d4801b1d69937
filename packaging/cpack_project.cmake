# Read by cpack once for each generator it runs (CPACK_PROJECT_CONFIG_FILE),
# so the environment seen here is the packager's, not the one CMake was
# configured in.
#
# The Debian package's maintainer, in this order:
#   CHISQUARE_MAINTAINER (cache variable)   "Full Name <address>"
#   DEBFULLNAME and DEBEMAIL                 name and address
#   DEBEMAIL alone                           "Full Name <address>"
# as Debian's own tools read DEBFULLNAME and DEBEMAIL. Without any of them
# the package is not built.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(chisquare_maintainer "")
if(NOT CPACK_CHISQUARE_MAINTAINER STREQUAL "")
  set(chisquare_maintainer "${CPACK_CHISQUARE_MAINTAINER}")
  set(chisquare_maintainer_from "CHISQUARE_MAINTAINER")
elseif(NOT "$ENV{DEBEMAIL}" STREQUAL "")
  set(chisquare_name "$ENV{DEBFULLNAME}")
  set(chisquare_address "$ENV{DEBEMAIL}")
  # DEBEMAIL may carry the name itself; DEBFULLNAME, when set, wins.
  if(chisquare_address MATCHES "^(.*[^ ]) *<([^<>]*)>$")
    if(chisquare_name STREQUAL "")
      set(chisquare_name "${CMAKE_MATCH_1}")
    endif()
    set(chisquare_address "${CMAKE_MATCH_2}")
  endif()
  set(chisquare_maintainer "${chisquare_name} <${chisquare_address}>")
  set(chisquare_maintainer_from "DEBFULLNAME and DEBEMAIL")
endif()

if(chisquare_maintainer STREQUAL "")
  message(FATAL_ERROR
    "The Debian package needs a maintainer. Set DEBFULLNAME (your full name) and "
    "DEBEMAIL (your e-mail address) in the environment cpack runs in, or configure "
    "with -DCHISQUARE_MAINTAINER=\"Full Name <address>\".")
endif()
# A name, then an address with an "@" in angle brackets; a ";" would split
# the value where cpack passes it on as a list.
if(NOT chisquare_maintainer MATCHES "^[^<>;]*[^<>; ] <[^<>; ]+@[^<>; ]+>$")
  message(FATAL_ERROR
    "The maintainer from ${chisquare_maintainer_from} is \"${chisquare_maintainer}\"; "
    "it must be a full name and an e-mail address, as \"Full Name <address>\".")
endif()

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${chisquare_maintainer}")
# The install rules write the changelog with the same maintainer.
list(APPEND CPACK_CUSTOM_INSTALL_VARIABLES "CHISQUARE_PACKAGE_MAINTAINER=${chisquare_maintainer}")
