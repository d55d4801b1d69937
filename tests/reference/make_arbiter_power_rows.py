#!/usr/bin/env python3
"""Tails just below a power of ten, whose labels keep the nines: P(X <= 1)
at tiny df is 1 - (a few 1e-9), which is 0.99999999x to 9 digits, not 1
(and 1 only where it lies within half a unit of the ninth digit of 1);
at 9 and at 30 digits. Labels by mpmath at
90 digits through make_arbiter_tables.py's tail and label_text; the
script asserts that each value lies more than 1e-5 of a unit in its last
place from a midpoint.

arbiter_power_rows.tsv: columns as in arbiter_values.tsv (kind, tail,
input, df, digits, label: digits and exponent, value = 0.DIGITS x 10^EXP).
Run: python3 tests/reference/make_arbiter_power_rows.py
"""
import sys
from pathlib import Path

from mpmath import mp, mpf

sys.path.insert(0, str(Path(__file__).resolve().parent))
import make_arbiter_tables as t  # noqa: E402

HERE = Path(__file__).resolve().parent


def main():
    mp.dps = 90
    rows = []
    # P(X <= 1) = 1 - (df/2) E1(1/2) + ...: 1 - 2.8e-9 at df 1e-8.
    cases = [("1", "1e-8", False), ("1", "3e-9", False), ("1", "1e-10", False),
             ("1", "2e-7", False), ("40", "3", False), ("1", "1e-8", True)]
    for x, df, upper in cases:
        v = t.tail(mpf(x), df, upper)
        for n in (9, 30):
            assert t.far_from_midpoint(v, n), (x, df, n)
            rows.append(("tail", "upper" if upper else "lower", x, df, n, t.label_text(v, n)))
    with open(HERE / "arbiter_power_rows.tsv", "w") as out:
        out.write("kind\ttail\tinput\tdf\tdigits\tlabel\n")
        for r in rows:
            out.write("\t".join(str(c) for c in r) + "\n")


if __name__ == "__main__":
    main()
