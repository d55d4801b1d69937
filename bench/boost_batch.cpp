// A yardstick for whole-process timings: reads "p df" lines from standard
// input (or "x df" lines with --upper-tail) and prints Boost.Math's long
// double quantile(complement(dist, p)) (or cdf(complement(dist, x))) to 9
// significant digits, one line each. Built only where Boost's headers are
// installed; the program itself never uses Boost.
#include <cstdio>
#include <cstring>
#include <exception>

#include <boost/math/distributions/chi_squared.hpp>

int main(int argc, char** argv)
{
    const bool upper_tail = argc > 1 && std::strcmp(argv[1], "--upper-tail") == 0;
    char line[256];
    while (std::fgets(line, sizeof line, stdin)) {
        long double v, df;
        if (line[0] == '#' || std::sscanf(line, "%Lf %Lf", &v, &df) != 2) {
            std::fputs(line, stdout);
            continue;
        }
        try {
            const boost::math::chi_squared_distribution<long double> dist(df);
            const long double r = upper_tail ? cdf(complement(dist, v))
                                             : quantile(complement(dist, v));
            std::printf("%.9Lg\n", r);
        } catch (const std::exception& e) {
            std::printf("error: %s\n", e.what());
        }
    }
}
