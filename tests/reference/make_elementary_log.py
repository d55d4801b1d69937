#!/usr/bin/python3
"""ln x at extended arguments x > 0, by mpmath at 192 bits, for the test of
special::Log (tests/test_elementary.cpp).

Run once:  /usr/bin/python3 make_elementary_log.py
It writes elementary_log.tsv next to itself: 4601 points from a fixed
seed, in groups: x = 2^e m with e uniform over the normal range and m
uniform in [1, 2); next to 1 (|x - 1| from 2^-66 to 2^-6, both sides, and
1 itself), where the result is small; next to |x - 1| = 2^-6, where the
method changes; next to the table's boundaries m = 1 + (j + 1/2)/256, a
few units of the last place either side (half of them with x in [1/2, 2),
where ln x is small beside the series' part); ln x from 2^-6 to 1 in size;
next to powers of two from below (m near 2, the table's last entry), 1
among them; e^t for t in [-50, 50]; the ends of the normal range.

Columns: x as a C hexadecimal float (exact); the group; hi and lo with
ln x = hi + lo to within 2^-128 relative (hi the extended number nearest
to ln x, lo the one nearest to the rest); for x = 1 both 0.
"""
import os
import random
import sys

from mpmath import mp, mpf, log, exp

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from extended_values import extended, literal, ulp_steps  # noqa: E402

mp.prec = 192
HERE = os.path.dirname(os.path.abspath(__file__))


def points(rng):
    out = []
    for _ in range(1200):
        m = 1 + mpf(rng.random()) + mpf(rng.random()) * 2 ** -50
        out.append(("uniform", extended(m * mpf(2) ** rng.randint(-16382, 16383))))
    out.append(("near 1", mpf(1)))
    for _ in range(800):
        s = rng.choice((-1, 1))
        out.append(("near 1", extended(1 + s * mpf(rng.random()) * mpf(2) ** -rng.randint(6, 66))))
    for _ in range(400):
        s = rng.choice((-1, 1))
        out.append(("zone edge", ulp_steps(extended(1 + s * mpf(2) ** -6), rng.randint(-8, 8))))
    for _ in range(600):
        j = rng.randint(0, 255)
        m = ulp_steps(extended(1 + (j + mpf(1) / 2) / 256), rng.randint(-4, 4))
        # Half of them at e = 0 or -1, where ln x is small beside the series' part.
        e = rng.choice((-1, 0)) if rng.random() < 0.5 else rng.randint(-100, 100)
        out.append(("table edge", m * mpf(2) ** e))
    for _ in range(400):
        # ln x from about 2^-6 to 1 in size, x = 1 + y, |y| log-uniform.
        y = mpf(2) ** (-6 + 6 * mpf(rng.random()))
        out.append(("small ln", extended(1 + y) if rng.random() < 0.5 else extended(1 - y / 2)))
    for _ in range(600):
        m = extended(2 - mpf(rng.random()) * mpf(2) ** -rng.randint(8, 64))
        out.append(("below 2^e", m * mpf(2) ** rng.randint(-4, 4)))
    for _ in range(590):
        out.append(("e^t", extended(exp(mpf(rng.uniform(-50, 50))))))
    for x in (mpf(2) ** -16382, (2 - mpf(2) ** -63) * mpf(2) ** 16383,
              mpf(2) ** -16382 * (1 + mpf(2) ** -63), mpf(2) ** 16383):
        out.append(("range ends", x))
    for _ in range(6):
        out.append(("range ends", extended((1 + mpf(rng.random())) * mpf(2) ** -16382)))
    return out


def main():
    rng = random.Random(20261217)
    rows = []
    for group, x in points(rng):
        assert extended(x) == x and x > 0
        v = log(x)
        hi = extended(v)
        lo = extended(v - hi)
        assert abs(hi + lo - v) <= mpf(2) ** -128 * abs(v)
        rows.append("%s\t%s\t%s\t%s" % (literal(x), group, literal(hi), literal(lo)))
    with open(os.path.join(HERE, "elementary_log.tsv"), "w") as f:
        f.write("# x\tgroup\thi\tlo   (ln x = hi + lo; mpmath, 192 bits)\n")
        for r in rows:
            f.write(r + "\n")


if __name__ == "__main__":
    main()
