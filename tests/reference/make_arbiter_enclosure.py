#!/usr/bin/python3
"""Logarithms of chi-square tails within 2^-64 of 1, where ln T is -(the
other tail) and may lie below the extended range (below 2^-16445 in size)
or among its subnormals, for the arbiter's enclosure Arbiter_Log_Tail;
computed with mpmath at 60 digits.

Run once:  /usr/bin/python3 make_arbiter_enclosure.py
It writes arbiter_enclosure.tsv next to itself.

Columns: x and df (decimals exactly representable in the 64-bit extended
format, so the test's x is this x, but for the three rows far out, where
any x near gives a ln T below the range), tail (upper/lower), ln T to 30
digits, and range: "normal" where |ln T| >= 2^-16382, "subnormal" below
it down to 2^-16445, "below" under that (ln T then written as -10^E with
E to 10 digits: only its range is read).
"""
import os

from mpmath import mp, mpf, gammainc, log1p, log10, nstr

mp.dps = 60
HERE = os.path.dirname(os.path.abspath(__file__))

# (x, df, tail): ln P for x far above df, ln Q for x far below it.
CASES = [
    ("100", "4.375", "lower"),             # -1.9e-20
    ("9.094947017729282379150390625e-13", "3", "upper"),  # x = 2^-40: -2.3e-19
    ("22700", "2", "lower"),               # -e^-11350, just above 2^-16382
    ("22760", "2", "lower"),               # -e^-11380: a subnormal
    ("23000", "2", "lower"),               # -e^-11500: below the range
    ("290000000000", "297120000000", "upper"),  # -P, P about e^-4e7
    ("4.125e939", "4.375", "lower"),       # -Q, Q about e^-2e939
    ("1e4000", "1", "lower"),
]


def log_tail(x, df, upper):
    a, y = mpf(df) / 2, mpf(x) / 2
    if upper:
        # ln Q = log1p(-P) below the mode
        return log1p(-gammainc(a, 0, y, regularized=True))
    return log1p(-gammainc(a, y, mp.inf, regularized=True))


def main():
    rows = []
    for x, df, tail in CASES:
        v = log_tail(x, df, tail == "upper")
        if abs(v) >= mpf(2) ** -16382:
            where = "normal"
        elif abs(v) >= mpf(2) ** -16445:
            where = "subnormal"
        else:
            where = "below"
        text = nstr(v, 30, min_fixed=1, max_fixed=0) if where != "below" else \
            "-10^" + nstr(log10(-v), 10, min_fixed=1, max_fixed=0)
        rows.append((x, df, tail, text, where))
    with open(os.path.join(HERE, "arbiter_enclosure.tsv"), "w") as f:
        f.write("# x\tdf\ttail\tlog_tail\trange\n")
        for r in rows:
            f.write("\t".join(r) + "\n")


if __name__ == "__main__":
    main()
