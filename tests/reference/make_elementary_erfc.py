#!/usr/bin/python3
"""erfc(x) and erfcx(x) = e^(x^2) erfc(x) at extended arguments x, by
mpmath at 256 bits, for the test of special::Erfc and special::Erfcx
(tests/test_elementary.cpp).

Run once:  /usr/bin/python3 make_elementary_erfc.py
It writes elementary_erfc.tsv next to itself: 4063 points from a fixed
seed, in groups: uniform over [0, 8]; small x (2^-90 to 2^-3, and 0);
next to the ends of the polynomials' intervals, j/8 + 1/16 for j = 0..63,
a few units of the last place either side (|t| at its largest, and the
choice of j at a tie); next to the centres j/8 (t near 0); the top of the
range, x near 8; tiny x, 2^-90 down to the least subnormal 2^-16445.

Columns: x as a C hexadecimal float (exact); the group; then e, hi, lo
with erfc(x) = (hi + lo) 2^e to within 2^-128 relative (hi the extended
number nearest to erfc(x) 2^-e, in [1, 2), lo the one nearest to the
rest), and ex, hix, lox the same for erfcx(x).
"""
import os
import random
import sys

from mpmath import mp, mpf, erfc, exp

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from extended_values import extended, literal, split, ulp_steps  # noqa: E402

mp.prec = 256
HERE = os.path.dirname(os.path.abspath(__file__))


def points(rng):
    out = [("small", mpf(0))]
    for _ in range(1600):
        out.append(("uniform", mpf(rng.uniform(0, 8 - 2 ** -40)) + mpf(rng.random()) * 2 ** -45))
    for _ in range(500):
        out.append(("small", mpf(rng.random()) * mpf(2) ** -rng.randint(3, 90)))
    for _ in range(1000):
        j = rng.randint(0, 63)
        out.append(("edge", ulp_steps(mpf(j) / 8 + mpf(1) / 16, rng.randint(-3, 3))))
    for _ in range(500):
        j = rng.randint(1, 64)
        n = rng.randint(-3, 3)
        out.append(("centre", ulp_steps(mpf(j) / 8, -abs(n) if j == 64 else n)))
    for _ in range(400):
        x = 8 - mpf(rng.random()) * mpf(2) ** -rng.randint(0, 60)
        out.append(("top", extended(x)))
    out.append(("top", mpf(8)))
    for _ in range(60):
        out.append(("tiny", (1 + mpf(rng.random())) * mpf(2) ** -rng.randint(90, 16444)))
    out.append(("tiny", mpf(2) ** -16445))
    return out


def main():
    rng = random.Random(20261218)
    rows = []
    for group, x in points(rng):
        x = extended(x)
        assert 0 <= x <= 8
        v = erfc(x)
        w = exp(x * x) * v
        rows.append("%s\t%s\t%s\t%s" % (literal(x), group, split(v), split(w)))
    with open(os.path.join(HERE, "elementary_erfc.tsv"), "w") as f:
        f.write("# x\tgroup\te\thi\tlo\tex\thix\tlox   (erfc(x) = (hi + lo) 2^e, "
                "erfcx(x) = (hix + lox) 2^ex; mpmath, 256 bits)\n")
        for r in rows:
            f.write(r + "\n")


if __name__ == "__main__":
    main()
