#!/usr/bin/python3
"""Tail probabilities a relative 1e-70 to 1e-50 beside a 30-digit rounding
midpoint, for the arbiter's 30-digit labels (Arbiter_Tail_Label), which
the ball of the first precisions cannot tell from the midpoint: computed
with mpmath at 120 digits.

Run once:  /usr/bin/python3 make_arbiter_ball_labels.py
It writes arbiter_ball_labels.tsv next to itself (fixed seed).

For each (df, tail, starting x) the 30-digit midpoint m nearest T(x) is
taken and x is moved by Newton's method until T(x) = m (1 + d), d drawn
log-uniformly from 1e-70 to 1e-50 with either sign; x is that root to 95
digits, written as the integer x_num over x_den = 10^k, and the label is
recomputed at that x (asserted to be the one on d's side).

Columns: df, tail, x_num, x_den, digits (30), exponent (value =
0.DIGITS x 10^EXPONENT), d.
"""
import os
import random

from mpmath import mp, mpf, gammainc, exp, log, loggamma, floor, log10, nstr

mp.dps = 120
HERE = os.path.dirname(os.path.abspath(__file__))
random.seed(20261218)
N = 30


def tail(x, df, upper):
    a, y = mpf(df) / 2, x / 2
    if upper:
        return gammainc(a, y, mp.inf, regularized=True)
    return gammainc(a, 0, y, regularized=True)


def density(x, df):
    a, y = mpf(df) / 2, x / 2
    return exp((a - 1) * log(y) - y - loggamma(a) - log(2))


def label_of(v):
    e = int(floor(log10(v))) + 1
    s = v / mpf(10) ** (e - N)
    d = int(floor(s + mpf(1) / 2))
    if d >= 10 ** N:
        d //= 10
        e += 1
    return str(d), e


def nearest_midpoint(v):
    e = int(floor(log10(v))) + 1
    s = v / mpf(10) ** (e - N)
    return (floor(s) + mpf(1) / 2) * mpf(10) ** (e - N)


def row(df, x0, upper):
    x = mpf(x0)
    m = nearest_midpoint(tail(x, df, upper))
    d = mpf(10) ** random.uniform(-70, -50) * random.choice([-1, 1])
    target = m * (1 + d)
    for _ in range(200):
        t = tail(x, df, upper)
        step = (t - target) / (density(x, df) * (-1 if upper else 1))
        x -= step
        if abs(step) < x * mpf(10) ** -110:
            break
    k = 95 - (int(floor(log10(x))) + 1)
    x_num = int(floor(x * mpf(10) ** k + mpf(1) / 2))
    xt = mpf(x_num) / mpf(10) ** k
    t = tail(xt, df, upper)
    dist = t / m - 1
    assert (dist > 0) == (d > 0) and abs(dist) > mpf(10) ** -75, (df, x0, dist, d)
    digits, e = label_of(t)
    return (df, "upper" if upper else "lower", str(x_num), "1" + "0" * k, digits, str(e),
            nstr(dist, 3))


CASES = [("1", "0.3"), ("1", "9"), ("4.5", "2"), ("4.5", "30"), ("7", "7"), ("100", "90"),
         ("100", "160"), ("0.25", "0.01"), ("12345.5", "12000"), ("3", "60")]


def main():
    rows = []
    for df, x0 in CASES:
        for upper in (False, True):
            rows.append(row(df, x0, upper))
    with open(os.path.join(HERE, "arbiter_ball_labels.tsv"), "w") as f:
        f.write("# df\ttail\tx_num\tx_den\tdigits\texponent\td\n")
        for r in rows:
            f.write("\t".join(r) + "\n")


if __name__ == "__main__":
    main()
