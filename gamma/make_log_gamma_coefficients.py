#!/usr/bin/python3
"""Constants of ln Gamma for small arguments: zeta(k) - 1 for k = 2 .. 40,
the coefficients of

    ln Gamma(1 + a) = -ln(1 + a) + a (1 - gamma) + sum_{k>=2} (-1)^k (zeta(k) - 1) a^k / k

(Abramowitz and Stegun 6.1.33, |a| < 2), and Euler's constant; 30 digits
each, by mpmath at 50. Writes log_gamma_coefficients.h beside itself.

Run once:  /usr/bin/python3 gamma/make_log_gamma_coefficients.py
"""

import os

import mpmath

K = 40


def main():
    mpmath.mp.dps = 50
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "log_gamma_coefficients.h"), "w") as f:
        f.write("// zeta(k) - 1 for k = 2 .. %d and Euler's constant, for the series of\n"
                "// ln Gamma(1 + a) at small a (written by make_log_gamma_coefficients.py;\n"
                "// 30 significant digits each).\n"
                "#pragma once\n\n#include \"real.h\"\n\n" % K)
        f.write("inline constexpr int Zeta_Minus_One_Count = %d;\n\n" % (K - 1))
        f.write("inline constexpr Extended Euler_Gamma = %sL;\n\n"
                % mpmath.nstr(mpmath.euler, 30, min_fixed=1, max_fixed=0))
        f.write("// clang-format off\n")
        f.write("inline constexpr Extended Zeta_Minus_One[Zeta_Minus_One_Count] = {  // k = 2, 3, ...\n")
        for k in range(2, K + 1):
            f.write("    %sL,\n" % mpmath.nstr(mpmath.zeta(k) - 1, 30, min_fixed=1, max_fixed=0))
        f.write("};\n// clang-format on\n")


if __name__ == "__main__":
    main()
