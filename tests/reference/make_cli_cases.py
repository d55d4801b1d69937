#!/usr/bin/python3
"""Answers of the command line's forms where the window gives none or cannot
be asked: degrees of freedom past the window's overflow, p below 2^-65, the
lower tail and its critical values, both tails at once.

Run once with Debian's python3-mpmath:  /usr/bin/python3 make_cli_cases.py
It writes cli_cases.tsv next to itself: form, first, df, answer, where form
is the command line's option (value for "P DF"), first the number typed
before df, and answer the nine-digit label of the exact answer for the
64-bit value of first (two labels separated by a space for two_sided), or
the name of the error: too_small (a probability below 2^-16382) or
underflow (a critical value below 2^-16382). Quantiles are solved by
make_tables.py's solver at 60 digits and confirmed at 80; probabilities are
mpmath's gammainc at 60 digits confirmed at 80, or, below the range of a
normal number, decided on their logarithm.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from mpmath import mp, mpf  # noqa: E402

from make_tables import (HERE, lower, p_ext_of, quantile, text9, to_mpf,  # noqa: E402
                         upper)

SMALLEST_NORMAL = mp.ldexp(mpf(1), -16382)

CASES = [
    ("value", "0.05", 2843), ("value", "0.05", 4000), ("value", "0.05", 100000),
    ("value", "1e-20", 130), ("value", "1e-300", 1), ("value", "1e-300", 1000),
    ("value", "0.999999", 3000),
    ("lower", "0.05", 1), ("lower", "1e-300", 1), ("lower", "1e-300", 2),
    ("lower", "0.95", 3000), ("lower", "1e-4000", 1), ("lower", "1e-4000", 2), ("lower", "0.025", 10),
    ("value", "3.4e-4932", 1), ("value", "3.4e-4932", 3000),
    ("two_sided", "0.05", 10), ("two_sided", "0.01", 5000), ("two_sided", "1e-30", 3),
    ("upper_tail", "12", 5), ("upper_tail", "3000", 2843), ("upper_tail", "1e6", 1),
    ("lower_tail", "2", 5), ("lower_tail", "2700", 2843), ("lower_tail", "4e-4932", 2),
    ("lower_tail", "1e-20", 1),
]


def lower_quantile(df, v):
    """x with P(X <= x) = v. Where 1 - v keeps its digits it is the upper
    quantile of 1 - v (the solver then works on the lower tail); for tiny v,
    bisection on log P(X <= x) in log x, from the leading term of the
    series, x ~ 2 (v Gamma(k + 1))^(1/k)."""
    if v > mpf(10) ** -10:
        return quantile(df, 1 - v)
    k = mpf(df) / 2
    x0 = 2 * mp.exp((mp.log(v) + mp.loggamma(k + 1)) / k)
    goal = mp.log(v)

    def h(u):
        return mp.log(lower(df, mp.exp(u))) - goal

    lo, hi = mp.log(x0) - 1, mp.log(x0) + 1
    assert h(lo) < 0 < h(hi)
    for _ in range(400):
        mid = (lo + hi) / 2
        if h(mid) < 0:
            lo = mid
        else:
            hi = mid
    return mp.exp((lo + hi) / 2)


def exact(form, first, df):
    v = to_mpf(p_ext_of(first))
    if form == "value":
        return quantile(df, v)
    if form == "lower":
        return lower_quantile(df, v)
    if form == "upper_tail":
        return upper(df, v)
    if form == "lower_tail":
        return lower(df, v)
    raise ValueError(form)


def label(value):
    if value < SMALLEST_NORMAL:
        return None
    text, alt = text9(value)
    if alt != "-":
        sys.exit("too close to a half-way point to call: %s" % mp.nstr(value, 30))
    return text


def answer(form, first, df):
    if form == "two_sided":
        texts = []
        for part in ("lower", "value"):
            mp.dps = 60
            v = to_mpf(p_ext_of(first)) / 2
            x = lower_quantile(df, v) if part == "lower" else quantile(df, v)
            mp.dps = 80
            x2 = lower_quantile(df, v) if part == "lower" else quantile(df, v)
            assert abs(x2 - x) / x2 < mpf(10) ** -50, (first, df)
            texts.append(label(x2))
        return " ".join(texts)
    mp.dps = 60
    a = exact(form, first, df)
    mp.dps = 80
    b = exact(form, first, df)
    if a != 0 and abs(b - a) / abs(b) > mpf(10) ** -50:
        sys.exit("%s %s %d: 60 and 80 digits differ" % (form, first, df))
    text = label(b)
    if text is None:
        return "underflow" if form == "lower" else "too_small"
    return text


def main():
    rows = [(form, first, str(df), answer(form, first, df)) for form, first, df in CASES]
    with open(os.path.join(HERE, "cli_cases.tsv"), "w") as f:
        f.write("#form\tfirst\tdf\tanswer\n")
        for r in rows:
            f.write("\t".join(r) + "\n")
    for r in rows:
        print("\t".join(r))


if __name__ == "__main__":
    main()
