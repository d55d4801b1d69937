"""Exact references for the tests from counts: X^2 and the Yates form as
fractions from the integer counts, Fisher's p-values as fractions of
binomials (2 x 2), and from them, with mpmath at 150 digits, the correctly
rounded 9-digit labels of X^2, its p-value, G, its p-value and Cramer's V.
Run once:
  python3 tests/reference/make_stat_tests_exact.py > tests/reference/stat_tests_exact.tsv
Columns of labels are "digits exponent" (the value 0.d1...d9 x 10^exponent)."""
import os
import random
import sys
from fractions import Fraction
from math import comb

import mpmath

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from stat_tests_counts import margins  # noqa: E402

# G cancels: terms of 10^15 ln(1 + 10^-14) summing to 10^-41 (huge2x2).
mpmath.mp.dps = 150


def label(v):
    v = mpmath.mpf(v)
    if v == 0:
        return "0 0"
    e = int(mpmath.floor(mpmath.log10(abs(v)))) + 1
    m = abs(v) / mpmath.mpf(10) ** (e - 9)
    r = int(mpmath.floor(m + mpmath.mpf(1) / 2))
    if r >= 10**9:
        r //= 10
        e += 1
    if r < 10**8:
        r *= 10
        e -= 1
    return f"{r} {e}"


def frac_label(q):
    return label(mpmath.mpf(q.numerator) / q.denominator)


def analyse(name, rows, cols, counts):
    o, R, C, N = margins(rows, cols, counts)
    x2 = Fraction(0)
    g = mpmath.mpf(0)
    for i in range(rows):
        for j in range(cols):
            e = Fraction(R[i] * C[j], N)
            x2 += (o[i][j] - e) ** 2 / e
            if o[i][j] > 0:
                g += o[i][j] * mpmath.log(mpmath.mpf(o[i][j]) * N / (R[i] * C[j]))
    g *= 2
    df = (rows - 1) * (cols - 1)
    x2m = mpmath.mpf(x2.numerator) / x2.denominator
    p = mpmath.gammainc(mpmath.mpf(df) / 2, x2m / 2, mpmath.inf, regularized=True)
    gp = mpmath.gammainc(mpmath.mpf(df) / 2, g / 2, mpmath.inf, regularized=True)
    v = mpmath.sqrt(x2m / (N * (min(rows, cols) - 1)))
    yates = yp = fisher = fl = fg = "NA"
    if rows == 2 and cols == 2:
        d = abs(Fraction(o[0][0]) - Fraction(R[0] * C[0], N)) - Fraction(1, 2)
        d = max(d, Fraction(0))
        y = sum(d * d / Fraction(R[i] * C[j], N) for i in range(2) for j in range(2))
        ym = mpmath.mpf(y.numerator) / y.denominator
        yates = frac_label(y)
        yp = label(mpmath.gammainc(mpmath.mpf(1) / 2, ym / 2, mpmath.inf, regularized=True))
        if N <= 20000:
            a, r1, r2, c1 = o[0][0], R[0], R[1], C[0]
            lo, hi = max(0, c1 - r2), min(r1, c1)
            w = {x: comb(r1, x) * comb(r2, c1 - x) for x in range(lo, hi + 1)}
            tot = comb(N, c1)
            wo = w[a]
            two = sum(v_ for v_ in w.values() if v_ * 10**7 <= wo * (10**7 + 1))
            fisher = frac_label(Fraction(two, tot))
            fl = frac_label(Fraction(sum(w[x] for x in range(lo, a + 1)), tot))
            fg = frac_label(Fraction(sum(w[x] for x in range(a, hi + 1)), tot))
    print("\t".join([name, str(rows), str(cols), ",".join(map(str, counts)),
                     f"{x2.numerator}/{x2.denominator}", frac_label(x2), label(p),
                     yates, yp, label(g), label(gp), label(v), fisher, fl, fg]))


print("name\trows\tcols\tcounts\tx2_exact\tx2\tp_value\tyates\tyates_p\tg\tg_p\tv\tfisher\tfisher_less\tfisher_greater")
analyse("t2x3", 2, 3, [12, 5, 7, 9, 15, 4])
analyse("tea", 2, 2, [3, 1, 1, 3])
analyse("big2x2", 2, 2, [1200, 950, 870, 1400])
analyse("small2x2", 2, 2, [2, 7, 8, 1])
analyse("zero2x2", 2, 2, [0, 5, 6, 2])
analyse("huge2x2", 2, 2, [250000000000003, 249999999999999, 250000000000001, 249999999999997])
analyse("t3x4", 3, 4, [20, 15, 30, 35, 25, 25, 20, 30, 10, 40, 25, 25])
rng = random.Random(21)
analyse("r50x50", 50, 50, [rng.randint(1, 400_000_000_000) for _ in range(2500)])
analyse("r6x7", 6, 7, [rng.randint(0, 30) for _ in range(42)])
