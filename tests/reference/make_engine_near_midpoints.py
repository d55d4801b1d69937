#!/usr/bin/python3
"""Tail probabilities beside 9-digit rounding midpoints, for the engine's
question-and-answer interface, computed with mpmath at 70 digits.

Run once:  /usr/bin/python3 make_engine_near_midpoints.py
It writes engine_near_midpoints.tsv next to itself (fixed seed: a rerun
writes the same table).

Columns: tail (upper/lower), x (decimal as typed, 30 digits), df (as
typed), label digits (9), label exponent (value = 0.DIGITS x 10^EXP),
signed relative distance of the exact P from the nearest midpoint.

For each df and starting x the midpoint m nearest P(x) is taken and x is
moved (Newton's method on P) until P(x) = m (1 + d) for a d drawn
log-uniformly from 1e-20 to 1e-13 with either sign; the x typed is that
root to 30 digits, and the table keeps the distance and label of P at that
typed x, recomputed. Regions: the series (x below df), the continued
fraction (above), the finite sums (whole df up to 40), the uniform
expansion (df >= 100 near the mean), the series of Q for small df, and far
tails (1e-4000 to 1e-300).
"""
import os
import random

from mpmath import mp, mpf, gammainc, exp, log, loggamma, floor, log10, nstr

mp.dps = 70
HERE = os.path.dirname(os.path.abspath(__file__))
random.seed(20261217)


def tail(x, df, upper):
    a, y = mpf(df) / 2, mpf(x) / 2
    if upper:
        return gammainc(a, y, mp.inf, regularized=True)
    return gammainc(a, 0, y, regularized=True)


def log_density(x, df):
    a, y = mpf(df) / 2, mpf(x) / 2
    return (a - 1) * log(y) - y - loggamma(a) - log(2)


def label_of(v):
    e = int(floor(log10(v))) + 1
    s = v / mpf(10) ** (e - 9)
    d = int(floor(s + mpf(1) / 2))
    if d >= 10 ** 9:
        d //= 10
        e += 1
    return d, e


def nearest_midpoint(v):
    e = int(floor(log10(v))) + 1
    s = v / mpf(10) ** (e - 9)
    return (floor(s) + mpf(1) / 2) * mpf(10) ** (e - 9)


def row(df_text, x0, upper):
    df = mpf(df_text)
    m = nearest_midpoint(tail(x0, df, upper))
    d = mpf(10) ** random.uniform(-20, -13) * random.choice((-1, 1))
    target = m * (1 + d)
    x = mpf(x0)
    for _ in range(60):
        t = tail(x, df, upper)
        # ln T(x) - ln target by Newton in x: d ln T / dx = -+f / T.
        g = log(t) - log(target)
        slope = (-1 if upper else 1) * exp(log_density(x, df) - log(t))
        step = g / slope
        # At most a tenth of x at a time (the tails are far from linear).
        if abs(step) > x / 10:
            step = x / 10 if step > 0 else -x / 10
        x -= step
        if abs(step) < abs(x) * mpf(10) ** -45:
            break
    else:
        return None
    x_text = nstr(x, 30, strip_zeros=False, min_fixed=-30, max_fixed=40)
    xt = mpf(x_text)
    v = tail(xt, df, upper)
    dist = (v - nearest_midpoint(v)) / nearest_midpoint(v)
    digits, exponent = label_of(v)
    return ("upper" if upper else "lower", x_text, df_text, str(digits), str(exponent),
            nstr(dist, 3))


def main():
    cases = []
    # (df, x0 as a multiple of df or absolute), both tails each.
    for df_text in ("1", "2", "3", "4", "7", "10", "30", "40"):
        df = mpf(df_text)
        for f in (0.05, 0.4, 0.9, 1.3, 3, 8):
            cases.append((df_text, df * f))
        cases.append((df_text, mpf(900)))  # finite sums near their top
    for df_text in ("0.3", "1.5", "2.5", "17.25", "63"):
        df = mpf(df_text)
        for f in (0.1, 0.7, 2, 6):
            cases.append((df_text, df * f))
    for df_text in ("0.001", "0.05", "0.7"):  # small a, y below 1
        for x0 in ("0.01", "0.3", "1.5"):
            cases.append((df_text, mpf(x0)))
    for df_text in ("100", "333.5", "1000"):
        df = mpf(df_text)
        for f in (0.6, 0.95, 1.02, 1.7):  # the uniform expansion
            cases.append((df_text, df * f))
        for f in (0.2, 3):
            cases.append((df_text, df * f))
    rows = []
    for df_text, x0 in cases:
        for upper in (True, False):
            rows.append(row(df_text, x0, upper))
    rows = [r for r in rows if r]
    # Far tails: upper tails of 1e-300 to 1e-4000 (x far above df), lower
    # tails likewise (x far below df).
    for df_text in ("1", "10", "1000"):
        for x0 in ("1500", "9000", "18000"):
            rows.append(row(df_text, mpf(x0) + mpf(df_text), True))
    for df_text, x0 in (("1000", "1e-3"), ("3000", "3"), ("10", "1e-200"), ("2", "1e-800")):
        rows.append(row(df_text, mpf(x0), False))
    rows = [r for r in rows if r]
    with open(os.path.join(HERE, "engine_near_midpoints.tsv"), "w") as out:
        out.write("# tail\tx\tdf\tlabel_digits\tlabel_exponent\tdistance\n")
        for r in rows:
            out.write("\t".join(r) + "\n")


main()
