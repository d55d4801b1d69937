#!/usr/bin/python3
"""Reference tables for the label and the engine's question-and-answer
interface, from Python's exact rationals and mpmath.

Run once:  /usr/bin/python3 make_engine_interface_tables.py
It writes label_cases.tsv (and engine_interface.tsv) next to itself; the draws
use a fixed seed, so a rerun writes the same tables byte for byte.

label_cases.tsv   m, e, digits, label_digits, label_exponent
  The extended value m * 2^e (m < 2^64 an integer, so the value is exactly an
  extended number) and its correctly rounded label of `digits` significant
  digits (to nearest, an exact tie away from zero): the value is
  0.label_digits x 10^label_exponent. Computed with fractions.Fraction,
  exactly. Rows: random values over the whole range, and the extended values
  nearest to N-digit rounding midpoints and a few units of 2^-64 beside them
  (exact ties among them where the midpoint is an extended value), near
  powers of ten, for N = 1 to 18, 19, 30 and 100.
"""
import math
import os
import random
from fractions import Fraction

HERE = os.path.dirname(os.path.abspath(__file__))
random.seed(20240519)

MIN_E = -16445  # 2^-16445, the least subnormal; m * 2^e with m < 2^64
MAX_E = 16384 - 64


def nearest_extended(v):
    """(m, e) of the extended value nearest to the positive rational v."""
    e = v.numerator.bit_length() - v.denominator.bit_length() - 64
    while Fraction(2) ** (e + 64) <= v:
        e += 1
    while Fraction(2) ** (e + 63) > v:
        e -= 1
    e = max(e, MIN_E)
    q = v / Fraction(2) ** e
    m = math.floor(q)
    r = q - m
    if r > Fraction(1, 2) or (r == Fraction(1, 2) and m % 2 == 1):
        m += 1
    if m == 2 ** 64:
        m //= 2
        e += 1
    return m, e


def value_of(m, e):
    return Fraction(m) * Fraction(2) ** e


def decimal_exponent(v):
    """E with 10^(E-1) <= v < 10^E."""
    E = math.floor(math.log10(v.numerator) - math.log10(v.denominator)) + 1
    while Fraction(10) ** (E - 1) > v:
        E -= 1
    while Fraction(10) ** E <= v:
        E += 1
    return E


def label(v, n):
    E = decimal_exponent(v)
    d = v * Fraction(10) ** (n - E)
    r = math.floor(d)
    if d - r >= Fraction(1, 2):
        r += 1
    if r == 10 ** n:
        r //= 10
        E += 1
    return str(r), E


def label_rows():
    rows = []
    widths = list(range(1, 19)) + [19, 30, 100]
    for _ in range(1500):
        n = random.choice(widths)
        e = random.randint(MIN_E, MAX_E)
        m = random.randint(1, 2 ** 64 - 1) if e == MIN_E else random.randint(2 ** 63, 2 ** 64 - 1)
        rows.append((m, e, n))
    for _ in range(1500):
        n = random.choice(widths[:18] + [19, 30])
        # A midpoint D.5 x 10^k at a random magnitude, some of them beside a
        # power of ten (D = 10^N - 1 or 10^(N-1)).
        k = random.choice([random.randint(-4950, 4900), random.randint(-40, 40)])
        pick = random.random()
        if pick < 0.1:
            D = 10 ** n - 1
        elif pick < 0.2:
            D = 10 ** (n - 1)
        else:
            D = random.randint(10 ** (n - 1), 10 ** n - 1)
        h = (Fraction(D) + Fraction(1, 2)) * Fraction(10) ** (k - n)
        if h <= value_of(1, MIN_E) or h >= value_of(2 ** 64 - 1, MAX_E):
            continue
        m, e = nearest_extended(h)
        for step in (-2, -1, 0, 1, 2):
            mm, ee = m + step, e
            if mm >= 2 ** 64:
                mm, ee = mm // 2, ee + 1
            if mm < 2 ** 63 and ee > MIN_E:
                mm, ee = mm * 2, ee - 1
            rows.append((mm, ee, n))
    # Exact ties: small dyadic midpoints (0.125 at 2 digits, 2.5 at 1, ...).
    for m, e, n in [(1, -3, 2), (5, -1, 1), (3, -1, 1), (15, -1, 2), (1, -1, 1), (3, -2, 1),
                    (2 ** 63 + 1, -63, 19), (12345, -1, 4), (125, 0, 2)]:
        rows.append((m, e, n))
    out = []
    for m, e, n in rows:
        d, E = label(value_of(m, e), n)
        out.append(f"{m}\t{e}\t{n}\t{d}\t{E}")
    with open(os.path.join(HERE, "label_cases.tsv"), "w") as f:
        f.write("#m\te\tdigits\tlabel_digits\tlabel_exponent\n")
        f.write("\n".join(out) + "\n")
    print("label_cases.tsv:", len(out), "rows")


if __name__ == "__main__":
    label_rows()
