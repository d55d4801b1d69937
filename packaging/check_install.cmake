# Run by the packaging.install_layout test: installs BUILD_DIR into the
# scratch prefix ROOT and checks that the program, its desktop entry and its
# icon land where freedesktop desktops look for them, the windows' program
# under GUIDIR and the arbiter's module under MODULEDIR, where the installed
# command finds them, the manual page where man looks, and the copyright
# file beside the documentation, its licence the one in LICENSE.
file(REMOVE_RECURSE ${ROOT})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${ROOT}
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

set(program ${ROOT}/${BINDIR}/chisquare)
set(gui ${ROOT}/${GUIDIR}/chisquare-gui)
set(module ${ROOT}/${MODULEDIR}/libchisquare-arbiter.so)
set(entry ${ROOT}/${DATADIR}/applications/chisquare.desktop)
set(icon ${ROOT}/${DATADIR}/icons/hicolor/scalable/apps/chisquare.svg)
set(page ${ROOT}/${MANDIR}/man1/chisquare.1.gz)
set(copyright ${ROOT}/${DOCDIR}/copyright)
foreach(path ${program} ${gui} ${module} ${entry} ${icon} ${page} ${copyright})
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
foreach(path ${program} ${gui})
  execute_process(COMMAND test -x ${path} RESULT_VARIABLE not_executable)
  if(not_executable)
    message(FATAL_ERROR "not executable: ${path}")
  endif()
endforeach()

# The installed command, away from the build tree, runs the installed
# windows' program for a picture.
set(picture ${ROOT}/check.svg)
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                        ${program} --plot ${picture} 0.05 1
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "3.84145882\n" OR NOT EXISTS ${picture})
  message(FATAL_ERROR "installed chisquare --plot: status ${rc}, output '${out}', error '${err}'")
endif()

# The installed command finds the installed arbiter's module: 30 digits
# need it (documented example), and the build tree is not where it looks.
execute_process(COMMAND ${program} --digits 30 0.05 1
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "3.84145882069412595836137543736\n")
  message(FATAL_ERROR "installed chisquare --digits 30: status ${rc}, output '${out}', error '${err}'")
endif()

# The entry starts the installed program by name and names the icon
# installed beside it; its desktop action opens the distribution window.
file(STRINGS ${entry} exec REGEX "^Exec=")
file(STRINGS ${entry} icon_key REGEX "^Icon=")
if(NOT exec STREQUAL "Exec=chisquare;Exec=chisquare --distribution"
   OR NOT icon_key STREQUAL "Icon=chisquare")
  message(FATAL_ERROR "desktop entry does not start chisquare with its icon: ${exec} ${icon_key}")
endif()
file(READ ${icon} svg LIMIT 200)
if(NOT svg MATCHES "^<svg ")
  message(FATAL_ERROR "icon is not an SVG document: ${icon}")
endif()

# The copyright file holds LICENSE's holder and, as the machine-readable
# format wants it, LICENSE's text indented by one space with "." for blank
# lines.
file(READ ${LICENSE} license)
file(READ ${copyright} installed_copyright)
if(NOT license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n")
  message(FATAL_ERROR "${LICENSE} names no copyright holder")
endif()
set(holder "Copyright: ${CMAKE_MATCH_1}\n")
string(FIND "${license}" "Permission is hereby granted" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${LICENSE} holds no licence terms")
endif()
string(SUBSTRING "${license}" ${start} -1 terms)
string(REGEX REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REGEX REPLACE "\n([^\n])" "\n \\1" terms " ${terms}")
string(FIND "${installed_copyright}" "${holder}" holder_at)
string(FIND "${installed_copyright}" "${terms}" terms_at)
if(holder_at EQUAL -1 OR terms_at EQUAL -1)
  message(FATAL_ERROR "${copyright} does not carry the holder and the terms of ${LICENSE}")
endif()
file(REMOVE_RECURSE ${ROOT})
message(STATUS "installed layout is complete")
