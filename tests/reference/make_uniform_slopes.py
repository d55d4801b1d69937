#!/usr/bin/python3
"""Reference slopes x f(x) / T(x) of both tails of the chi-square
distribution in Temme's region of the fast phase (a = df/2 >= 50, a/2 <= y
= x/2 <= 2a), where the expansion gives them. With xf = x f(x) = y^a e^-y /
Gamma(a) (mpmath's loggamma), at 60 digits:
  below the mean (y < a) P = xf S / a, S = sum_{n>=0} y^n / ((a+1)...(a+n))
    (A&S 6.5.29), so x f / P = a / S, and Q = 1 - P (P < 1/2 + a little);
  above it Q = xf F, F Legendre's continued fraction 1/(y+1-a- 1(1-a)/(y+3-a-
    2(2-a)/(y+5-a- ...))) (A&S 6.5.31, by Lentz's method), so x f / Q = 1/F,
    and P = 1 - Q.
Each sum or fraction runs until its terms are below 10^-60 of it.

120 points, a from 50 to 2e4 (log-uniform), y/a from 1/2 to 2, from a
fixed seed; x and df written as hexadecimal extended values (doubles), as
the test reads them. Columns: x, df, x f / P, x f / Q (25 digits). Writes
uniform_slopes.tsv beside itself.

Run once:  /usr/bin/python3 tests/reference/make_uniform_slopes.py
"""

import os
import random

import mpmath

mpmath.mp.dps = 60
EPS = mpmath.mpf(10) ** -60


def hexf(v):
    m, e = mpmath.mpf(v).man_exp
    return "%s0x%xp%+d" % ("-" if m < 0 else "", abs(m), e)


def series(a, y):
    term, total, n = mpmath.mpf(1), mpmath.mpf(1), 0
    while True:
        n += 1
        term *= y / (a + n)
        total += term
        if term < EPS * total and y / (a + n) < mpmath.mpf(1) / 2:
            return total


def fraction(a, y):
    # Lentz's method on b0 + a1/(b1 + a2/(b2 + ...)), b_n = y + 2n + 1 - a,
    # a_n = -n (n - a); F = 1 / that.
    tiny = mpmath.mpf(10) ** -300
    b = y + 1 - a
    f = b if b != 0 else tiny
    c, d = f, mpmath.mpf(0)
    n = 0
    while True:
        n += 1
        an = -n * (n - a)
        b += 2
        d = b + an * d
        d = tiny if d == 0 else d
        c = b + an / c
        c = tiny if c == 0 else c
        d = 1 / d
        delta = c * d
        f *= delta
        if abs(delta - 1) < EPS:
            return 1 / f


rng = random.Random(20261217)
rows = []
for i in range(120):
    a = float(mpmath.mpf(50) * mpmath.power(400, rng.random()))
    df = float(2 * a)
    x = float(df * (0.5 + 1.5 * rng.random()))
    A, Y = mpmath.mpf(df) / 2, mpmath.mpf(x) / 2
    xf = mpmath.exp(A * mpmath.log(Y) - Y - mpmath.loggamma(A))
    if Y < A:
        S = series(A, Y)
        P = xf * S / A
        sp, sq = A / S, xf / (1 - P)
    else:
        F = fraction(A, Y)
        Q = xf * F
        sp, sq = xf / (1 - Q), 1 / F
    rows.append((hexf(x), hexf(df), mpmath.nstr(sp, 25), mpmath.nstr(sq, 25)))

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "uniform_slopes.tsv"), "w") as out:
    out.write("# x\tdf\tx f / P\tx f / Q (make_uniform_slopes.py)\n")
    for r in rows:
        out.write("\t".join(r) + "\n")
