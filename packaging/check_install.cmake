# Run by the packaging.install_layout test: installs BUILD_DIR into the
# scratch prefix ROOT and checks that the program, its desktop entry and its
# icon land where freedesktop desktops look for them.
file(REMOVE_RECURSE ${ROOT})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${ROOT}
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

set(program ${ROOT}/${BINDIR}/chisquare)
set(entry ${ROOT}/${DATADIR}/applications/chisquare.desktop)
set(icon ${ROOT}/${DATADIR}/icons/hicolor/scalable/apps/chisquare.svg)
foreach(path ${program} ${entry} ${icon})
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
execute_process(COMMAND test -x ${program} RESULT_VARIABLE not_executable)
if(not_executable)
  message(FATAL_ERROR "not executable: ${program}")
endif()

# The entry starts the installed program by name and names the icon
# installed beside it.
file(STRINGS ${entry} exec REGEX "^Exec=")
file(STRINGS ${entry} icon_key REGEX "^Icon=")
if(NOT exec STREQUAL "Exec=chisquare" OR NOT icon_key STREQUAL "Icon=chisquare")
  message(FATAL_ERROR "desktop entry does not start chisquare with its icon: ${exec} ${icon_key}")
endif()
file(READ ${icon} svg LIMIT 200)
if(NOT svg MATCHES "^<svg ")
  message(FATAL_ERROR "icon is not an SVG document: ${icon}")
endif()
file(REMOVE_RECURSE ${ROOT})
message(STATUS "installed layout is complete")
