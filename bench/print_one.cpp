// The yardstick for a one-value command's whole process: a C++ program that
// starts, prints one number as chisquare prints it, and ends.
#include <iomanip>
#include <iostream>

int main() { std::cout << std::setprecision(9) << 3.8414588206941236L << '\n'; }
