#!/usr/bin/python3
"""Reference logarithms of both tails of the chi-square distribution for the
fast phase's special functions (gamma/), by mpmath at 80 digits:
ln P(X <= x) and ln P(X > x) = ln P(a, y), ln Q(a, y), a = df/2, y = x/2,
for real df from 1e-6 to 1e12 and x from the smallest subnormal to 1e4000,
placed in every method's region and at the regions' edges.

x and df are written as hexadecimal floating-point numbers, exactly the
extended values the test reads; every df and most x are doubles, the
subnormal x multiples of 2^-16445. Columns: x, df, ln P, ln Q (25 digits),
and what the row is for. Writes fast_tails.tsv beside itself.

Run once:  /usr/bin/python3 tests/reference/make_fast_tail_tables.py
"""

import os
import sys

import mpmath

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_engine_tables as met  # noqa: E402

mpmath.mp.dps = 80


def hexf(v):
    """An mpf that is a (possibly subnormal extended) dyadic as hex."""
    m, e = mpmath.mpf(v).man_exp
    return "%s0x%xp%+d" % ("-" if m < 0 else "", abs(m), e)


def routes(x, df, dps):
    """[(route, P or None, Q or None)] at dps digits, as make_engine_tables.py
    computes them (its series, fraction and Temme's expansion, and mpmath's
    gammainc where it converges in time)."""
    mp = mpmath.mp
    mp.dps = dps
    a, y = mpmath.mpf(df) / 2, mpmath.mpf(x) / 2
    out = []
    # gammainc takes minutes far out (y above 10^6 (a + 1)) and for large df
    # near the middle: the fraction and Temme's expansion carry those rows.
    if not (df >= 100000 and abs(y / a - 1) < mpmath.mpf("0.3")) and y < 1e6 * (a + 1):
        try:
            out.append(("gammainc", mp.gammainc(a, 0, y, regularized=True),
                        mp.gammainc(a, y, mp.inf, regularized=True)))
        except mp.NoConvergence:
            pass
    if y < a * (1 - mpmath.mpf("0.001")) or (df <= 2000 and y < 2000):
        out.append(("series", met.series_p(a, y), None))
    if y > 1.5 * a + 10:
        q = met.cf_q(a, y)
        if q is not None:
            out.append(("fraction", None, q))
    # Far out (y above 10^30 (a + 1)) the asymptotic series of Gamma(a, y),
    # y^(a-1) e^-y (1 + (a-1)/y + (a-1)(a-2)/y^2 + ...) (A&S 6.5.32), whose
    # terms fall by more than 10^30 each (the fraction does not settle there
    # at these precisions).
    if y > 1e30 * (a + 1):
        s, t = mpmath.mpf(1), mpmath.mpf(1)
        for k in range(1, 8):
            t *= (a - k) / y
            s += t
        out.append(("asymptotic", None,
                    mpmath.exp((a - 1) * mpmath.log(y) - y - mpmath.loggamma(a)) * s))
    if df >= 10000 and a / 50 < y < 50 * a:
        if y >= a:
            out.append(("temme", None, met.hc.q_temme(df, x)))
        else:
            out.append(("temme", met.p_temme(df, x), None))
    return out


def log_tails(x, df):
    """ln P, ln Q: every route at 50 and 80 digits agreeing to 30 digits (on
    the logarithm far below any range), the other tail from 1 - T at 80
    digits only where that keeps 30 digits."""
    got = routes(x, df, 50) + routes(x, df, 80)
    mpmath.mp.dps = 80
    logs = []
    for i in (1, 2):
        vs = [(r[0], r[i]) for r in got if r[i] is not None]
        vs = [(n, v) for n, v in vs if v > 0]
        logs.append([(n, mpmath.log(v)) for n, v in vs])
    result = []
    for i in (0, 1):
        ls = logs[i]
        if len(ls) >= 2:
            best = ls[-1][1]
            for n, l in ls:
                if abs(l - best) > mpmath.mpf(10) ** -30 * max(1, abs(best)):
                    raise SystemExit("x=%s df=%s: %s differs" % (mpmath.nstr(x, 10), df, n))
            result.append(best)
        else:
            result.append(None)
    lnP, lnQ = result
    if lnP is None and lnQ is None:
        raise SystemExit("x=%s df=%s: no route" % (mpmath.nstr(x, 10), df))
    # ln(1 - e^L): loses what 1 - e^L cancels, which the 80 digits cover
    # while e^L stays above 1e-40 away from 1.
    if lnP is None:
        if -mpmath.expm1(lnQ) < mpmath.mpf(10) ** -40:
            raise SystemExit("x=%s df=%s: P from Q alone" % (mpmath.nstr(x, 10), df))
        lnP = mpmath.log(-mpmath.expm1(lnQ))
    if lnQ is None:
        if -mpmath.expm1(lnP) < mpmath.mpf(10) ** -40:
            raise SystemExit("x=%s df=%s: Q from P alone" % (mpmath.nstr(x, 10), df))
        lnQ = mpmath.log(-mpmath.expm1(lnP))
    return lnP, lnQ


DFS = [
    ("tiny", 1e-6), ("tiny", 0.001), ("small", 0.01), ("small", 0.1), ("small", 0.5),
    ("small", 1.0), ("small", 1.5), ("small", 1.9), ("whole", 2.0), ("real", 2.5),
    ("whole", 3.0), ("real", 7.3), ("whole", 10.0), ("half", 31.0), ("real", 31.5),
    ("whole", 32.0), ("real", 39.999), ("whole", 40.0), ("whole", 41.0), ("real", 99.5),
    ("whole", 100.0), ("real", 100.5), ("whole", 1000.0), ("real", 12345.678),
    ("large", 1e6), ("large", 1e9), ("large", 2147483647.0), ("large", 1e12),
]

# y/a at the regions' edges (a/2, a, 2a) and between them.
RATIOS = [1e-6, 0.01, 0.3, 0.499, 0.5, 0.501, 0.9, 0.999, 1.0, 1.001, 1.5, 1.999, 2.0,
          2.001, 3.0, 10.0, 100.0]


def rows():
    out = []
    for kind, df in DFS:
        a = df / 2
        xs = []
        for r in RATIOS:
            xs.append(("ratio %g" % r, 2 * a * r))
        # Small a and y below 1, and the edge y = 1; the finite sums' y = 1000.
        for y in (0.1, 0.5, 0.99, 1.0, 1.01, 1000.0, 1000.5):
            xs.append(("y %g" % y, 2 * y))
        # Far tails: ln Q near -1e4 and -1e6, huge x, and tiny x.
        for y in (a + 30 * a ** 0.5 + 30, a + 1e4, a + 1e6):
            xs.append(("far upper", 2 * y))
        xs.append(("huge x", mpmath.mpf(10) ** 4000))
        for x in (1e-10, 1e-300):
            xs.append(("tiny x", x))
        xs.append(("tiny x", mpmath.mpf(10) ** -4000))
        for k in (1, 3, 39, 2 ** 63 - 1):
            xs.append(("subnormal x", mpmath.mpf(k) * mpmath.mpf(2) ** -16445))
        for note, x in xs:
            x = mpmath.mpf(x)
            if x <= 0:
                continue
            # An extended value: 64 significant bits (or fewer, subnormal).
            x = round_extended(x)
            out.append((x, df, "%s df, %s" % (kind, note)))
    return out


def round_extended(x):
    """x rounded to the extended format (64 bits, subnormal below 2^-16382)."""
    with mpmath.workprec(64):
        v = +x
    if v < mpmath.mpf(2) ** -16382:
        q = mpmath.mpf(2) ** -16445
        v = mpmath.nint(x / q) * q
    return v


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "fast_tails.tsv"), "w") as f:
        f.write("# x\tdf\tln P(X <= x)\tln P(X > x)\tcase (make_fast_tail_tables.py)\n")
        for x, df, note in rows():
            lnP, lnQ = log_tails(x, df)
            f.write("%s\t%s\t%s\t%s\t%s\n" % (hexf(x), hexf(df), mpmath.nstr(lnP, 25),
                                              mpmath.nstr(lnQ, 25), note))
            f.flush()


if __name__ == "__main__":
    main()
