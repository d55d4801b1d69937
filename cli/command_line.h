// The program run with arguments: the calculator as a command, without a
// window and without a display. Numbers are read and written as the window
// reads and writes them, with the decimal separator of the user's locale.
//
//   chisquare P DF                 the critical value
//   chisquare --upper-tail X DF    P(X > x)
//   chisquare --batch              one answer for each line "P DF" of the input
//   chisquare --table [--df LIST] [--p LIST] [--csv]
//   chisquare --help | --version
//
// Exit status 0 when the answer was written (--batch and --table also when
// some of their lines or cells failed), 1 when the calculation failed, 2 for
// refused input or a wrong command line.
#pragma once

#include <iosfwd>

#include <QStringList>

// arguments as QCoreApplication::arguments() gives them, the program's path
// first. Answers go to out, each flushed as soon as it is written; messages
// to err. Returns the exit status.
int Run_Command_Line(const QStringList& arguments, std::istream& in, std::ostream& out,
                     std::ostream& err);
