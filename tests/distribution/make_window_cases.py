#!/usr/bin/env python3
"""Reference values for the distribution window's tests, from mpmath.

Writes window_cases.tsv beside this script: for each (p, df), the upper
critical value x with P(X > x) = p, as a 25-digit value and as the window
shows it (9 significant digits, fixed notation from 0.0001 to 1e9).

Run once: python3 tests/distribution/make_window_cases.py
"""
import os
import mpmath as mp

mp.mp.dps = 60

# (p as typed, df): the halves of 両側's probabilities whose lower bound is
# beyond the extended range while the upper one is not.
CASES = [("5e-4001", 1), ("5e-4001", 2)]


def upper_quantile(p, df):
    k = mp.mpf(df) / 2
    q = lambda x: mp.gammainc(k, x / 2, mp.inf, regularized=True)
    # Bracket by doubling, then bisect on the logarithm of the tail.
    hi = mp.mpf(1)
    while q(hi) > p:
        hi *= 2
    lo = hi / 2
    target = mp.log(p)
    for _ in range(400):
        mid = (lo + hi) / 2
        if mp.log(q(mid)) > target:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def label(x):
    s = mp.nstr(x, 9, strip_zeros=True, min_fixed=-4, max_fixed=9)
    return s


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "window_cases.tsv")
    with open(out, "w") as f:
        f.write("#p_text\tdf\tupper_label\tupper_value25\n")
        for p_text, df in CASES:
            x = upper_quantile(mp.mpf(p_text), df)
            f.write(f"{p_text}\t{df}\t{label(x)}\t{mp.nstr(x, 25)}\n")


if __name__ == "__main__":
    main()
