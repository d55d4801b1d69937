#!/usr/bin/python3
"""Expected outcomes for tests/test_extremes.cpp, from mpmath.

Run once with Debian's python3-mpmath:  /usr/bin/python3 tests/reference/extremes_reference.py
It writes extremes_reference.tsv next to itself, one row per (p text, df text):

  refused   the input stage must refuse it: p (rounded to the 64-bit significand)
            outside (0, 1) or with round64(1 - p) = 1, or df not a 32-bit whole
            number >= 1 (df is given here by hand from the integer grammar)
  overflow  Gamma(df/2) 2^(df/2) exceeds the extended range, or the power factor
            t^(df/2 - 1) does at every t the solver must reach (t > x - 0.02)
  value     neither overflows anywhere up to x + 2: text (and alt, the other
            neighbour near a half-way point) is the quantile to 9 digits
  near      as value, but for an odd df >= 3 with the integral of the unscaled
            kernel t^(df/2 - 1) e^(-t/2) over [0, x] below 1e-9: the integrator
            takes pieces under 1e-14 unchecked, and on the kernel's root-like
            rise from 0 that costs digits; value25 must hold to 1e-4
  either    in between: a value or an error with a message

x solves Q(x) = p below p = 1e-8, where the calculator solves the upper tail,
and F(x) = round64(1 - p) from there on. The quantile solver and the rounding
helpers are those of make_tables.py beside it.
"""

import os
import sys
from fractions import Fraction

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_tables as mt  # noqa: E402
from mpmath import mp, mpf  # noqa: E402

mp.dps = 60
LOG_MAX = mp.log((2 - mpf(2) ** -63) * mpf(2) ** 16383)

P_TEXTS = [
    "2.72e-20",                 # just above 2^-65
    "2.7105054312137611e-20",   # about 100 steps of the format above 2^-65
    "1e-19", "9.99999999e-9", "1e-8", "0.05", "0.5",
    "0.999999999999",
    "0.9999999999999999999",    # 1 - 2^-63 once read
    "0.99999999999999999997",   # reads as 1 - 2^-64, the last p below 1
    # refused
    "2.710505431213761085e-20",  # 2^-65 itself: 1 - p rounds (to even) to 1
    "2.7e-20", "1e-4950", "0.99999999999999999998", "1", "0", "-0.1",
]
# df text -> its value under the integer grammar (None: does not read).
DF_TEXTS = {
    "1": 1, "2": 2, "3": 3, "0x10": 16, "$A": 10, "2842": 2842, "2843": 2843,
    "3211": 3211, "3212": 3212, "4000": 4000, "2147483647": 2147483647,
    "$7FFFFFFF": 2147483647,
    "0": 0, "$FFFFFFFF": -1, "$80000000": -2147483648, "2147483648": None, "-3": -3,
}
# Pairs left out: p within 1e-17 of 1 with df in the thousands, which take
# the calculator tens of seconds each; one of them is kept.
SLOW_DF = {"2842", "2843", "3211", "4000"}
KEPT_SLOW = ("0.9999999999999999999", "3211")


def normaliser_overflows(df):
    k = mpf(df) / 2
    return mp.loggamma(k) + k * mp.log(2) > LOG_MAX


def power_overflows(df, t):
    if df <= 2 or t <= 1:
        return False          # the power factor is at most 1 there
    return (mpf(df) / 2 - 1) * mp.log(t) > LOG_MAX


def outcome(p_text, df_text):
    p = Fraction(p_text)
    df = DF_TEXTS[df_text]
    p_ext = mt.round64(p) if p > 0 else p
    if not (0 < p_ext < 1) or mt.round64(1 - p_ext) >= 1 or df is None or df < 1:
        return "refused", "-", "-", "-"
    if normaliser_overflows(df):
        return "overflow", "-", "-", "-"
    q = mt.round64(1 - p_ext)
    x_lower = mt.quantile(df, mt.to_mpf(1 - q))    # F(x) = round64(1 - p)
    x_upper = mt.quantile(df, mt.to_mpf(p_ext))    # Q(x) = p
    x = x_upper if p_ext < Fraction(1, 10 ** 8) else x_lower
    if power_overflows(df, min(x_lower, x_upper) - mpf("0.02")):
        return "overflow", "-", "-", "-"
    if not power_overflows(df, max(x_lower, x_upper) + 2):
        text, alt = mt.text9(x)
        k = mpf(df) / 2
        unscaled = mt.lower(df, x) * mp.gamma(k) * mpf(2) ** k
        kind = "near" if df % 2 == 1 and df >= 3 and unscaled < mpf("1e-9") else "value"
        return kind, text, alt, mt.sci(x)
    return "either", "-", "-", "-"


def main():
    rows = []
    for p_text in P_TEXTS:
        for df_text in DF_TEXTS:
            near_one = Fraction(p_text) > 1 - Fraction(1, 10 ** 17)
            if near_one and df_text in SLOW_DF and (p_text, df_text) != KEPT_SLOW:
                continue
            rows.append((p_text, df_text) + outcome(p_text, df_text))
    with open(os.path.join(HERE, "extremes_reference.tsv"), "w") as f:
        f.write("#p_text\tdf_text\texpect\ttext\talt\tvalue25\n")
        for r in rows:
            f.write("\t".join(r) + "\n")
    print("%d rows" % len(rows))


if __name__ == "__main__":
    main()
