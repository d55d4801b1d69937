#!/usr/bin/python3
"""The constants of the fast tails (gamma/log_gamma.h) as the extended
numbers nearest to them: pi, 2 pi, sqrt(pi), ln 2 and ln(2 pi)/2 rounded
to a 64-bit significand, to nearest, by mpmath from 60 digits.

Run once:  /usr/bin/python3 make_fast_constants.py
It writes fast_constants.tsv next to itself.

Columns: name, the value to 40 digits, the nearest extended number as a
C hexadecimal float (integer significand times a power of two, exact).
"""
import os

from mpmath import mp, mpf, pi, sqrt, log, nstr

mp.dps = 60
HERE = os.path.dirname(os.path.abspath(__file__))

CONSTANTS = [
    ("Pi", lambda: +pi),
    ("Two_Pi", lambda: 2 * pi),
    ("Sqrt_Pi", lambda: sqrt(pi)),
    ("Ln_2", lambda: log(2)),
    ("Half_Ln_Two_Pi", lambda: log(2 * pi) / 2),
]


def main():
    with open(os.path.join(HERE, "fast_constants.tsv"), "w") as f:
        f.write("# name\tvalue\tnearest_extended\n")
        for name, make in CONSTANTS:
            v = make()
            with mp.workprec(64):
                r = +v  # rounded to 64 bits, to nearest
            man, exp = r.man, r.exp
            while man < 2 ** 63:  # a full 64-bit significand
                man *= 2
                exp -= 1
            assert mpf(man) * mpf(2) ** exp == r
            f.write("%s\t%s\t0x%Xp%d\n" % (name, nstr(v, 40), man, exp))


if __name__ == "__main__":
    main()
