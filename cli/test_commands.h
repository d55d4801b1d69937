// The tests from counts on the command line:
//
//   chisquare --test [FILE]                    independence of a table of counts
//   chisquare --test --gof [FILE]              goodness of fit (--gof alone too)
//   chisquare --variance N S2 SIGMA0SQ         the variance of a normal sample
//   chisquare --variance --data FILE SIGMA0SQ  the same from the data values
//
// with --yates, --fisher, --expected LIST, --estimated M, --alpha A,
// --digits N and --json. FILE (or "-") is read whole; without it standard
// input. The report is the library's (stat_tests.h): Japanese text, or one
// JSON object with --json.
#pragma once

#include <iosfwd>
#include <optional>

#include <QStringList>

// arguments as the program was given them, its path first. nullopt when
// they are not one of the forms above (none of --test, --gof, --variance),
// else the exit status: 0 answered, 1 a file could not be read or standard
// output written ("chisquare: " and the reason on err), 2 refused input (the
// library's sentence on err, nothing computed) or a wrong command line.
std::optional<int> Run_Test_Command(const QStringList& arguments, std::istream& in,
                                    std::ostream& out, std::ostream& err);

// The lines of --help for these forms.
extern const char* const Test_Command_Help;
