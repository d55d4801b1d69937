#!/usr/bin/env python3
"""Rows that once took the arbiter seconds to minutes a call, with their
labels from mpmath (tail, log_density and label_text of
make_arbiter_tables.py, at 90 digits).

arbiter_fast_rows.tsv: the density at df 2147483647, x = 2 (about
10^-9230534742: a label whose exponent passes 10^9), the density and the
upper tail at df 2.5, x = 2147549182.99 (about 10^-466334378), the lower
quantile of 1e-4000 at df 5 and the density at it. Columns as in
arbiter_values.tsv: kind, tail, input, df, digits, label (digits and
exponent: value = 0.DIGITS x 10^EXP).

The quantile by mpmath's findroot on ln P (a = 2.5: gammainc's series
converges at once so far below the mode), checked to move ln P by less
than 1e-80 relative.
Run: python3 tests/reference/make_arbiter_fast_rows.py
"""
import sys
from pathlib import Path

from mpmath import mp, mpf, exp, log, findroot, fabs

sys.path.insert(0, str(Path(__file__).resolve().parent))
import make_arbiter_tables as t  # noqa: E402

HERE = Path(__file__).resolve().parent


def main():
    mp.dps = 90
    rows = []
    for x, df in (("2", "2147483647"), ("2147549182.99", "2.5")):
        ld = t.log_density(mpf(x), df)
        for n in (9, 30):
            rows.append(("density", "lower", x, df, n, t.label_text(exp(ld), n)))
            rows.append(("log_density", "lower", x, df, n, t.label_text(ld, n)))
    x = mpf("2147549182.99")
    lq = t.log_tail(x, "2.5", True)
    for n in (9, 30):
        rows.append(("tail", "upper", "2147549182.99", "2.5", n, t.label_text(exp(lq), n)))
        rows.append(("log_tail", "upper", "2147549182.99", "2.5", n, t.label_text(lq, n)))
    # The lower quantile of 1e-4000 at df 5, on the scale u = ln x.
    target = log(mpf("1e-4000"))
    f = lambda u: log(t.tail(exp(u), "5", False)) - target
    u = findroot(f, mpf(-3683.7))
    assert fabs(f(u)) < mpf(10) ** -80 * fabs(target), f(u)
    q = exp(u)
    for n in (9, 30):
        rows.append(("quantile", "lower", "1e-4000", "5", n, t.label_text(q, n)))
    rows.append(("density", "lower", "3.23340778e-1600", "5", 9,
                 t.label_text(exp(t.log_density(mpf("3.23340778e-1600"), "5")), 9)))
    with open(HERE / "arbiter_fast_rows.tsv", "w") as out:
        out.write("kind\ttail\tinput\tdf\tdigits\tlabel\n")
        for r in rows:
            out.write("\t".join(str(c) for c in r) + "\n")


if __name__ == "__main__":
    main()
