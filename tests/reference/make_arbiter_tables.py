#!/usr/bin/env python3
"""Reference tables of the arbiter, computed with mpmath at 80 digits.

arbiter_values.tsv: 30- and 50-digit labels of tails, log-tails (down to
ln T = -1e6), densities and quantiles (both tails, and from ln p), for real
df 0.001 to 1e12 and whole df 1 to 2147483647.
arbiter_near_quantiles.tsv, arbiter_near_probabilities.tsv: 9-digit labels
whose exact value lies 1e-20 to 1e-13 (relative) from a rounding midpoint,
both tails, far tails (1e-4000 to 1e-1000) included.

Columns: kind, tail (upper/lower), input (decimal as typed), df, digits,
label (sign, digits and exponent: value = 0.DIGITS x 10^EXP, or 0 / inf /
-inf), and for the near tables also the label as the program prints it and
the signed relative distance of the exact value from the nearest midpoint.

P(a, y) below the mode by its positive series (DLMF 8.7.1, 8.2.7), above it
as 1 - Q; Q by mpmath's gammainc; each table value is rerun by the arbiter's
tests (ball arithmetic), which is the check with Arb.
Run: python3 tests/reference/make_arbiter_tables.py (seeded, reproducible).
"""
import random
import sys
from pathlib import Path

from mpmath import mp, mpf, gammainc, log, exp, loggamma, floor, nstr, fabs, log10

mp.dps = 80
HERE = Path(__file__).resolve().parent


def lower_series(a, y):
    # P = y^a e^-y / Gamma(a+1) * sum_k y^k / ((a+1)...(a+k)), y < a
    t = mpf(1)
    s = mpf(1)
    k = 0
    eps = mpf(2) ** (-mp.prec - 10)
    while True:
        k += 1
        t = t * y / (a + k)
        s += t
        r = y / (a + k + 1)
        if r < 1 and t * r / (1 - r) < eps * s:
            break
        if k > 3_000_000:
            raise RuntimeError("series too long")
    return a * log(y) - y - loggamma(a + 1) + log(s)


def log_tail(x, df, upper):
    a = mpf(df) / 2
    y = mpf(x) / 2
    if y < a and (a - y) ** 2 < 200 * a:
        # near the mode the series is long and P is not small: 1 - Q, with
        # digits to spare for the cancellation
        with mp.workdps(mp.dps + 40):
            q = gammainc(a, y, mp.inf, regularized=True)
            lp = log(1 - q)
            return log(q) if upper else lp
    if y < a:
        lp = lower_series(a, y)
        if upper:
            return log(-(exp(lp) - 1)) if lp > -10 else log(1 - exp(lp))
        return lp
    q = gammainc(a, y, mp.inf, regularized=True)
    return log(q) if upper else log(1 - q)


def log_density(x, df):
    a = mpf(df) / 2
    y = mpf(x) / 2
    return (a - 1) * log(y) - y - loggamma(a) - log(2)


def quantile(target_log, df, upper):
    """x with ln T(x) = target_log, Newton in u = ln x (bisection safeguard)."""
    a = mpf(df) / 2
    lo, hi = mpf(-200000), mpf(40)
    u = log(mpf(df)) if df > 0.1 else mpf(0)
    def h(u):
        x = exp(u)
        return log_tail(x, df, upper) - target_log
    sign = -1 if upper else 1
    for _ in range(400):
        x = exp(u)
        lt = log_tail(x, df, upper)
        hv = lt - target_log
        if sign * hv > 0:
            hi = u
        else:
            lo = u
        slope = sign * exp(u + log_density(x, df) - lt)
        nu = u - hv / slope
        if not (lo < nu < hi):
            nu = (lo + hi) / 2
        if fabs(nu - u) < mpf(10) ** (-70) * max(1, fabs(u)):
            return exp(nu)
        u = nu
    raise RuntimeError("no convergence")


def label(v, n):
    """(sign, digits, exponent) of v rounded to n digits, ties away."""
    if v == 0:
        return "0"
    neg = v < 0
    v = fabs(v)
    e = int(floor(log10(v))) + 1
    k = int(floor(v * mpf(10) ** (n - e) + mpf(1) / 2))
    if k >= 10 ** n:
        k //= 10
        e += 1
    if k < 10 ** (n - 1):
        e -= 1
        k = int(floor(v * mpf(10) ** (n - e) + mpf(1) / 2))
    return ("-" if neg else "") + str(k) + " " + str(e)


def midpoint_distance(v, n):
    """signed relative distance of v > 0 from its nearest n-digit midpoint."""
    e = int(floor(log10(v))) + 1
    s = v * mpf(10) ** (n - e)
    m = floor(s) + mpf(1) / 2
    return (s - m) / s


def shown(lab, n=9):
    """The program's layout: fixed for 1e-4 <= v < 10^n, else d.dddE-n."""
    neg = lab.startswith("-")
    digits, e = lab.lstrip("-").split()
    e = int(e)
    digits = digits.rstrip("0") or "0"
    if -3 <= e <= n:
        if e <= 0:
            text = "0." + "0" * (-e) + digits
        elif len(digits) <= e:
            text = digits + "0" * (e - len(digits))
        else:
            text = digits[:e] + "." + digits[e:]
    else:
        text = digits[0] + ("." + digits[1:] if len(digits) > 1 else "") + "E" + str(e - 1)
    return ("-" if neg else "") + text


def dec(v, n=40):
    return nstr(v, n, strip_zeros=True, min_fixed=-mp.inf, max_fixed=mp.inf) \
        if fabs(v) >= mpf(10) ** -30 and fabs(v) < mpf(10) ** 30 else nstr(v, n, strip_zeros=True)


def typed(s):
    return s.replace("e+", "e")


REAL_DF = ["0.001", "0.5", "2.5", "37.25", "1000.5", "1e6", "3.7e11", "1e12"]
WHOLE_DF = ["1", "2", "3", "10", "100", "10000", "2000000", "2147483647"]


def values(out):
    rng = random.Random(19)
    rows = []
    for df in REAL_DF + WHOLE_DF:
        d = mpf(df)
        for n in (30, 50):
            for upper in (True, False):
                for factor in ("0.3", "1", "2.5"):
                    x = typed(nstr(d * mpf(factor) * (1 + mpf(rng.random()) / 10), 12))
                    if mpf(x) <= 0:
                        continue
                    lt = log_tail(mpf(x), d, upper)
                    rows.append(("tail", upper, x, df, n, label(exp(lt), n)))
                    rows.append(("log_tail", upper, x, df, n, label(lt, n)))
            x = typed(nstr(d * (1 + mpf(rng.random())), 12))
            rows.append(("density", False, x, df, n, label(exp(log_density(mpf(x), d)), n)))
            rows.append(("log_density", False, x, df, n, label(log_density(mpf(x), d), n)))
            for upper in (True, False):
                for p in ("0.05", "0.5", "1e-10"):
                    rows.append(("quantile", upper, p, df, n,
                                 label(quantile(log(mpf(p)), d, upper), n)))
    # far log-tails: ln Q near -1e6 and lower tails far below x
    for df, x in (("10", "2000000"), ("1", "1999990"), ("0.001", "1500000"), ("2147483647", "2000000000")):
        for n in (30, 50):
            rows.append(("log_tail", True, x, df, n, label(log_tail(mpf(x), mpf(df), True), n)))
    for df, x in (("100", "1e-20000"), ("3", "1e-300000"), ("1e12", "1e-30")):
        for n in (30, 50):
            rows.append(("log_tail", False, x, df, n, label(log_tail(mpf(x), mpf(df), False), n)))
    for df, lp, upper in (("100", "-20000", True), ("3", "-5000", False), ("10", "-1000000", True),
                          ("2.5", "-1e5", False), ("1e6", "-30000", True)):
        for n in (30, 50):
            rows.append(("log_quantile", upper, lp, df, n,
                         label(quantile(mpf(lp), mpf(df), upper), n)))
    with open(out, "w") as f:
        f.write("# kind\ttail\tinput\tdf\tdigits\tlabel (digits exponent: 0.DIGITS x 10^EXP)\n")
        for kind, upper, x, df, n, lab in rows:
            f.write(f"{kind}\t{'upper' if upper else 'lower'}\t{x}\t{df}\t{n}\t{lab}\n")
    return len(rows)


NEAR_DF = ["1", "2", "5", "17", "100", "1000", "65536", "1000000", "2147483647", "0.5", "2.5", "123.75"]


def near(out_q, out_p, count):
    rng = random.Random(20)
    qrows, prows = [], []
    n = 9
    while len(qrows) < count or len(prows) < count:
        try:
            near_row(rng, qrows, prows, count, n)
        except (ValueError, ZeroDivisionError, RuntimeError):
            continue  # a draw outside what the root finder reaches: drawn again
    write_near(out_q, out_p, qrows, prows)
    return len(qrows), len(prows)


def near_row(rng, qrows, prows, count, n):
    if True:
        df = NEAR_DF[rng.randrange(len(NEAR_DF))]
        d = mpf(df)
        upper = rng.random() < 0.5
        far = rng.random() < 0.25
        delta = mpf(10) ** (-rng.uniform(13, 20)) * (1 if rng.random() < 0.5 else -1)
        # a 9-digit midpoint of the probability (or of ln of it, far out)
        if far:
            ep = -rng.randrange(1000, 4000)
            if not upper and mpf(df) > 1000:
                return  # lower far tails at large df: x too small to matter here
        else:
            ep = -rng.randrange(0, 12)
        k = rng.randrange(10 ** (n - 1), 10 ** n)
        m = (mpf(k) + mpf(1) / 2) * mpf(10) ** (ep - n)
        if m >= 1:
            return
        if len(prows) < count:
            # x with T(x) = m (1 + delta): typed to 40 digits, value recomputed
            x = quantile(log(m * (1 + delta)), d, upper)
            xs = typed(nstr(x, 40))
            t = exp(log_tail(mpf(xs), d, upper))
            dist = midpoint_distance(t, n)
            if mpf(10) ** -20 <= fabs(dist) <= mpf(10) ** -13:
                lab = label(t, n)
                prows.append((upper, xs, df, lab, shown(lab), nstr(dist, 3)))
        if len(qrows) < count:
            # p = T(x_m (1 + delta)) typed to 40 digits; its quantile recomputed
            ex = rng.randrange(-3, 4) + int(floor(log10(d))) + 1 if not far else None
            if far:
                xm_root = quantile(log(m), d, upper)
                e = int(floor(log10(xm_root))) + 1
            else:
                e = ex
            kx = rng.randrange(10 ** (n - 1), 10 ** n)
            xm = (mpf(kx) + mpf(1) / 2) * mpf(10) ** (e - n)
            p = exp(log_tail(xm * (1 + delta), d, upper))
            if p <= 0 or p >= 1:
                return
            ps = typed(nstr(p, 40))
            r = quantile(log(mpf(ps)), d, upper)
            dist = midpoint_distance(r, n)
            if mpf(10) ** -20 <= fabs(dist) <= mpf(10) ** -13:
                lab = label(r, n)
                qrows.append((upper, ps, df, lab, shown(lab), nstr(dist, 3)))


def write_near(out_q, out_p, qrows, prows):
    head = "# tail\tinput\tdf\tlabel (digits exponent)\tshown\trelative distance from the midpoint\n"
    for path, rows in ((out_q, qrows), (out_p, prows)):
        with open(path, "w") as f:
            f.write(head)
            for upper, s, df, lab, text, dist in rows:
                f.write(f"{'upper' if upper else 'lower'}\t{s}\t{df}\t{lab}\t{text}\t{dist}\n")


if __name__ == "__main__":
    which = sys.argv[1] if len(sys.argv) > 1 else "all"
    if which in ("all", "values"):
        print("values", values(HERE / "arbiter_values.tsv"))
    if which in ("all", "near"):
        print("near", near(HERE / "arbiter_near_quantiles.tsv", HERE / "arbiter_near_probabilities.tsv", 300))
