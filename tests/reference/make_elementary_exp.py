#!/usr/bin/python3
"""e^x at extended arguments x, by mpmath at 192 bits, for the test of
special::Exp (tests/test_elementary.cpp).

Run once:  /usr/bin/python3 make_elementary_exp.py
It writes elementary_exp.tsv next to itself: 4801 points from a fixed
seed, in groups: uniform over the whole range reduced [-11400, 11400];
small |x| (2^-80 to 1, both signs, and 0); next to the reduction's
boundaries (k + 1/2) ln 2 / 256, a few units of the last place either
side (|r| at its largest); next to the ends of the fast path (|x| =
11340); next to overflow (ln of the largest extended number, 11356.52)
and to the bottom of the normal range (-11355.14) and through the
subnormal one down to -11400; whole multiples of ln 2 / 256 (r near 0,
table entries alone).

Columns: x as a C hexadecimal float (exact); the group; then e, hi, lo
with e^x = (hi + lo) 2^e to within 2^-128 relative (hi the extended
number nearest to e^x 2^-e, in [1, 2), lo the one nearest to the rest),
or "inf" where e^x exceeds the largest extended number by more than
2^-60 of it (every result within the bound is then infinite). Points
within 2^-60 of the overflow threshold are left out.
"""
import os
import random
import sys

from mpmath import mp, mpf, exp, log

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from extended_values import extended, literal, split, ulp_steps  # noqa: E402

mp.prec = 192
HERE = os.path.dirname(os.path.abspath(__file__))
C = log(2) / 256
LARGEST = (2 - mpf(2) ** -63) * mpf(2) ** 16383


def points(rng):
    out = []
    for _ in range(1500):
        out.append(("uniform", mpf(rng.uniform(-11400, 11400)) + mpf(rng.random()) * 2 ** -40))
    out.append(("small", mpf(0)))
    for _ in range(700):
        s = rng.choice((-1, 1))
        out.append(("small", s * mpf(rng.random()) * mpf(2) ** -rng.randint(0, 80)))
    for _ in range(800):
        k = rng.randint(-4200000, 4200000)
        out.append(("boundary", ulp_steps(extended((k + mpf(1) / 2) * C), rng.randint(-4, 4))))
    for _ in range(300):
        s = rng.choice((-1, 1))
        out.append(("fast edge", s * ulp_steps(mpf(11340), rng.randint(-6, 6))))
    for _ in range(200):
        s = rng.choice((-1, 1))
        out.append(("fast edge", s * (mpf(11340) + mpf(rng.uniform(-0.5, 0.5)))))
    top = log(LARGEST)
    for _ in range(400):
        out.append(("overflow", extended(top + mpf(rng.uniform(-0.3, 0.3)))))
    bottom = -16382 * log(2)
    for _ in range(300):
        out.append(("normal bottom", extended(bottom + mpf(rng.uniform(-0.3, 0.3)))))
    for _ in range(300):
        out.append(("subnormal", extended(mpf(rng.uniform(-11400, float(bottom))))))
    for _ in range(300):
        k = rng.randint(-4200000, 4200000)
        out.append(("multiple", extended(k * C)))
    return out


def main():
    rng = random.Random(20261217)
    rows = []
    for group, x in points(rng):
        x = extended(x)
        v = exp(x)
        if abs(v - LARGEST) <= mpf(2) ** -60 * LARGEST:
            continue
        if v > LARGEST:
            rows.append("%s\t%s\tinf" % (literal(x), group))
            continue
        rows.append("%s\t%s\t%s" % (literal(x), group, split(v)))
    with open(os.path.join(HERE, "elementary_exp.tsv"), "w") as f:
        f.write("# x\tgroup\te\thi\tlo   (e^x = (hi + lo) 2^e; mpmath, 192 bits)\n")
        for r in rows:
            f.write(r + "\n")


if __name__ == "__main__":
    main()
