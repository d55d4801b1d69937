#!/usr/bin/python3
"""The coefficients of the finite sums of Q(a, y) for whole and half-whole
a below 32 (gamma_tails.cpp, Fast_Direct_Tail):

    1/k!            for e^-y sum_{k<n} y^k / k!                  (a = n)
    1/Gamma(k+3/2)  for e^-y sqrt(y) sum_{k<n} y^k / Gamma(k+3/2) (a = n + 1/2)

k = 0 .. 31, each the extended number (64-bit significand) nearest to
its value, by mpmath at 200 bits, written as an exact hexadecimal literal
(so that the compiler does not round it again): each within half a unit
in its last place, U = 2^-64 relative, which the script asserts.

Run once:  /usr/bin/python3 gamma/make_finite_sum_coefficients.py
It writes finite_sum_coefficients.h beside itself.
"""
import os

from mpmath import mp, mpf, factorial, gamma

mp.prec = 200
K = 32
U = mpf(2) ** -64


def nearest_extended(v):
    with mp.workprec(64):
        return +v


def hex_literal(v):
    man, exp = v.man, v.exp
    while man < 2 ** 63:
        man *= 2
        exp -= 1
    assert man < 2 ** 64
    text = "0x%Xp%dL" % (man, exp)
    assert mpf(man) * mpf(2) ** exp == v
    return text


def table(name, comment, values):
    lines = ["// %s" % comment, "inline constexpr Extended %s[%d] = {" % (name, K)]
    for k, exact in enumerate(values):
        v = nearest_extended(exact)
        assert abs(v - exact) <= U * exact
        lines.append("    %s,  // k = %d" % (hex_literal(v), k))
    lines.append("};")
    return "\n".join(lines) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    inv_fact = [1 / factorial(k) for k in range(K)]
    inv_gamma = [1 / gamma(k + mpf(3) / 2) for k in range(K)]
    with open(os.path.join(here, "finite_sum_coefficients.h"), "w") as f:
        f.write("// Written by make_finite_sum_coefficients.py (mpmath, 200 bits); do not edit.\n"
                "// Each the extended number nearest to its value (within 2^-64 of it,\n"
                "// relative).\n"
                "#pragma once\n\n#include \"real.h\"\n\n"
                "inline constexpr int Finite_Sum_Terms = %d;\n\n// clang-format off\n" % K)
        f.write(table("Inv_Factorial", "1/k!", inv_fact))
        f.write("\n")
        f.write(table("Inv_Gamma_Half", "1/Gamma(k + 3/2)", inv_gamma))
        f.write("// clang-format on\n")


if __name__ == "__main__":
    main()
