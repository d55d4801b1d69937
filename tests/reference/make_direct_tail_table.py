#!/usr/bin/python3
"""Reference values of both tails of the chi-square distribution for whole
df below 64 (gamma/gamma_tails.h, Fast_Direct_Tail), by mpmath at 50
digits: P(X <= x) = P(a, y), P(X > x) = Q(a, y), a = df/2, y = x/2, and
their slopes x f(x) / T(x) = y^a e^-y / (Gamma(a) T), for x from 2^-60 to
2000: below, at and above the mode, either side of y = 64 (where the sums
of half-whole a change their erfc), far out.

x is written as a hexadecimal floating-point number (a double, exactly the
value the test reads). Columns: x, df, P, Q, slope of P, slope of Q (30
digits), and what the row is for. Writes direct_tails.tsv beside itself.

Run once:  /usr/bin/python3 tests/reference/make_direct_tail_table.py
"""

import os

import mpmath

mpmath.mp.dps = 50
DFS = [1, 2, 3, 4, 5, 8, 9, 20, 21, 22, 23, 40, 41, 42, 43, 50, 51, 61, 62, 63]


def hexf(v):
    m, e = mpmath.mpf(v).man_exp
    return "0x%xp%+d" % (m, e)


def xs(df):
    out = [(1.5 * 2.0 ** -60, "tiny x"), (1e-3, "small x"), (0.7, "x below 1"),
           (0.37 * df, "below the mode"), (df * (1 - 1e-3), "just below df"),
           (float(df), "x = df"), (df * (1 + 1e-3), "just above df"),
           (2.0 * df + 3, "above the mode"), (60.5, "x = 60.5"),
           (127.99, "y just below 64"), (128.01, "y just above 64"),
           (400.3, "far"), (1999.7, "near the end of the range")]
    return [(x, note) for x, note in out if 2.0 ** -60 <= x <= 2000]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    rows = []
    for df in DFS:
        for xf, note in xs(df):
            x = mpmath.mpf(xf)
            a, y = mpmath.mpf(df) / 2, x / 2
            P = mpmath.gammainc(a, 0, y, regularized=True)
            Q = mpmath.gammainc(a, y, mpmath.inf, regularized=True)
            xf_x = mpmath.exp(a * mpmath.log(y) - y - mpmath.loggamma(a))
            rows.append((hexf(x), str(df), mpmath.nstr(P, 30), mpmath.nstr(Q, 30),
                         mpmath.nstr(xf_x / P, 30), mpmath.nstr(xf_x / Q, 30), note))
    with open(os.path.join(here, "direct_tails.tsv"), "w") as f:
        f.write("# x\tdf\tP(X <= x)\tP(X > x)\tx f / P\tx f / Q\tcase (make_direct_tail_table.py)\n")
        for r in rows:
            f.write("\t".join(r) + "\n")


if __name__ == "__main__":
    main()
