// The program run with arguments: the calculator as a command, without a
// window and without a display. Numbers are read and written as the window
// reads and writes them, with the decimal separator of the user's locale;
// every answer is the engine's (question.h) for the numbers as typed, any
// real df > 0, correctly rounded to --digits N (9 unless given).
//
//   chisquare P DF                  x with P(X > x) = p
//   chisquare --lower P DF          x with P(X <= x) = p
//   chisquare --upper-tail X DF     P(X > x)
//   chisquare --lower-tail X DF     P(X <= x)
//   chisquare --interval A B DF     P(a < X <= b)
//   chisquare --density X DF        f(x)
//   chisquare --two-sided ALPHA DF  the two critical values, alpha/2 in each tail
//   chisquare --batch [FORM]        one answer for each line of the input
//   chisquare --table [--lower] [--df LIST] [--p LIST] [--csv]
//   chisquare --plot FILE [FORM] A DF   the value, and its picture in FILE
//   chisquare --help | --version
//
// with --digits N for any of them, --log (the natural logarithm of the
// answer) for the tails, the interval and the density, and --log-p (p read as
// ln p) for the quantiles and --table.
//
// Exit status 0 when the answer was written (--batch and --table also when
// some of their lines or cells failed), 1 when the calculation failed or
// standard output could not be written, 2 for refused input or a wrong
// command line.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "real.h"
#include "region.h"

// The region of a one-value answer, for its picture: the bound a (Upper,
// Lower), or the two critical values a and b (Two_Sided), for the df typed
// (any real > 0, its nearest extended value).
struct Plot_Request {
    Region region;
    Extended df;
    Extended a;
    Extended b;
};

// What --plot needs: check tells, before anything is computed, whether a
// picture could be written to the path (its extension, its folder); write
// writes the picture of the request to the file. Each returns "" or the
// reason it could not.
struct Plot_Writer {
    std::function<std::string(const std::string& path)> check;
    std::function<std::string(const Plot_Request&, const std::string& path)> write;
    explicit operator bool() const { return check && write; }
};

// arguments as the program was given them, its path first. Answers go to
// out, each flushed as soon as it is written; messages to err. --plot needs
// a plot writer (without one it is refused). The tests from counts
// (test_commands.h) are not among these forms: their caller runs
// Run_Test_Command first. Returns the exit status.
int Run_Command_Line(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                     std::ostream& err, const Plot_Writer& plot = {});

// True when the arguments ask for a picture, so that the program can start
// what drawing needs before Run_Command_Line.
bool Wants_Plot(const std::vector<std::string>& arguments);
