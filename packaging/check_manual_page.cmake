# Run by the packaging.manual_page test: formats the compressed page PAGE
# as lintian does (UTF-8 in and out, a clean C.UTF-8 environment) and fails
# on anything groff or man say about it, since man exits 0 after warnings.
# lintian asks for man's default warnings (undefined macros, missing
# characters, lines that cannot be broken); all of groff's warnings are
# asked for here, so that ignored escapes and undefined registers count too.
# lexgrog must also find the NAME line that apropos and whatis show.
foreach(name IN ITEMS LANG LANGUAGE LC_ALL LC_CTYPE LC_MESSAGES MANOPT MANPAGER PAGER GROFF_TMAC_PATH)
  unset(ENV{${name}})
endforeach()
set(ENV{LC_ALL} C.UTF-8)
set(ENV{MANROFFSEQ} "")
set(ENV{MANWIDTH} 80)

execute_process(COMMAND ${MAN} --warnings=w -E UTF-8 -l -Tutf8 -Z ${PAGE}
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE messages)
if(NOT rc EQUAL 0 OR NOT messages STREQUAL "")
  message(FATAL_ERROR "man ${PAGE} (exit status ${rc}):\n${messages}")
endif()

execute_process(COMMAND ${LEXGROG} ${PAGE}
  RESULT_VARIABLE rc OUTPUT_VARIABLE whatis ERROR_VARIABLE messages)
if(NOT rc EQUAL 0 OR NOT whatis MATCHES ": \"chisquare - [^\"]+\"")
  message(FATAL_ERROR "lexgrog ${PAGE} (exit status ${rc}) finds no NAME line:\n${whatis}${messages}")
endif()
message(STATUS "manual page formats without warnings: ${whatis}")
