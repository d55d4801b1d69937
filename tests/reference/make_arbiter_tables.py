#!/usr/bin/env python3
"""Reference tables of the arbiter, computed with mpmath.

near_midpoint_quantiles.tsv, near_midpoint_probabilities.tsv: 9-digit
answers whose exact value lies 1e-20 to 1e-13 (relative) from a rounding
midpoint, both tails, from ordinary probabilities down to far tails
(1e-4000 to 1e-1000). Columns: form (upper_quantile, lower_quantile,
upper_tail, lower_tail), input (the decimal as typed: p for a quantile, x
for a tail), df (as typed), label (as the program prints it), distance
(signed relative distance of the exact answer from the 9-digit midpoint
beside it: > 0 above the midpoint).

arbiter_values.tsv: 30- and 50-digit labels of tails, log-tails (down to
ln T = -1e6), densities and quantiles (both tails, and from ln p), real df
0.001 to 1e12 and whole df to 2147483647. Columns: kind, tail, input, df,
digits, label (digits and exponent: value = 0.DIGITS x 10^EXP).

No root finding at high precision. A quantile row starts from its answer:
a midpoint m, x* = m (1 + delta), p = T(x*) written to enough digits that
the quantile of the typed p moves from x* by |dp| / f(x*) < 1e-3 |delta| x*
(the distance recorded is delta plus that move, to first order; the second
order is below 1e-40). A probability row starts from a rough x0 (an
asymptotic or Wilson-Hilferty start, refined in double precision), takes
the midpoint M beside T(x0), and reaches T(x) = M (1 + delta) to 1e-30 by
Newton steps on ln T with the density, each at the typed decimal x; T at
the final typed x gives the distance.

The tails: mpmath's gammainc where a = df/2 <= 1500 (it fails to converge
near the mode from a of about 5e4); above, sums of positive terms in
fixed-point integers, each the smaller tail, the other as its complement:
  P(a, y) = y^a e^-y / Gamma(a+1) sum_k y^k / ((a+1)...(a+k))   (y < a,
  DLMF 8.7.1 with 8.2.7), and, from Q(a+1, y) = Q(a, y) + y^a e^-y /
  Gamma(a+1) (DLMF 8.8.6), with a = n + a0, 0 < a0 <= 1,
  Q(a, y) = Q(a0, y) + e^-y sum_{j<n} y^(a0+j) / Gamma(a0+j+1)   (y >= a),
each summed from its largest term down (about 20 sqrt(a) terms near the
mode). The two ways are compared on a few points at the start.
df 1e12 (about 1e7 terms a call near the mode) is left out of the near
tables; it appears in arbiter_values.tsv on a few points only.

Each row is rerun through the arbiter's ball arithmetic (Arb) by
tests/test_arbiter.cpp, which is the check with Arb: its label, and the
sign of T at the midpoint beside it.
Run: python3 tests/reference/make_arbiter_tables.py [near|values|all]
(seeded, reproducible; a few minutes).
"""
import math
import random
import sys
from fractions import Fraction
from pathlib import Path

from mpmath import mp, mpf, gammainc, log, exp, loggamma, floor, nstr, fabs, log10, erfc, sqrt

mp.dps = 90
HERE = Path(__file__).resolve().parent
MPMATH_MAX_A = 1500


# ---------------------------------------------------------------- the tails

def as_fraction(text):
    return Fraction(text)


def fixed(v, bits):
    """floor(v 2^bits) for mpf v >= 0."""
    return int(mp.floor(mp.ldexp(v, bits)))


def lower_series(x, dfq):
    """P(a, y), a = df/2, y = x/2 < a: positive series, fixed point."""
    bits = mp.prec + 64
    one = 1 << bits
    X = fixed(x, bits) * dfq.denominator
    num, den = dfq.numerator, dfq.denominator
    t, s, k = one, one, 0
    while t:
        k += 1
        t = ((t * X) >> bits) // (num + 2 * k * den)
        s += t
    a = mpf(num) / den / 2
    y = x / 2
    return exp(a * log(y) - y - loggamma(a + 1)) * mp.ldexp(mpf(s), -bits)


def upper_sum(x, dfq):
    """Q(a, y), y >= a: Q(a0, y) plus the finite sum, from its top term."""
    a_half = dfq / 2
    n = math.ceil(a_half) - 1
    a = mpf(dfq.numerator) / dfq.denominator / 2
    y = x / 2
    a0 = a - n
    base = gammainc(a0, y, mp.inf, regularized=True)
    if n == 0:
        return base
    bits = mp.prec + 64
    one = 1 << bits
    X = fixed(x, bits) * dfq.denominator
    num, den = dfq.numerator, dfq.denominator
    # terms y^(a-1-i) / Gamma(a-i) over the top one: ratio (a-i)/y = (df-2i)/x
    t, s = one, one
    for i in range(1, n):
        t = ((t * (num - 2 * i * den)) << bits) // X
        if not t:
            break
        s += t
    top = exp((a - 1) * log(y) - y - loggamma(a))
    return base + top * mp.ldexp(mpf(s), -bits)


def tail(x, df, upper):
    """T(x): P(X > x) (upper) or P(X <= x), x an mpf > 0, df a typed string."""
    dfq = as_fraction(df)
    a = mpf(dfq.numerator) / dfq.denominator / 2
    y = x / 2
    if a <= MPMATH_MAX_A:
        if upper:
            return gammainc(a, y, mp.inf, regularized=True)
        return gammainc(a, 0, y, regularized=True)
    if y < a:
        p = lower_series(x, dfq)
        return 1 - p if upper else p
    q = upper_sum(x, dfq)
    return q if upper else 1 - q


def log_density(x, df):
    a = mpf(Fraction(df).numerator) / Fraction(df).denominator / 2
    y = x / 2
    return (a - 1) * log(y) - y - loggamma(a) - log(2)


def self_check():
    """The fixed-point sums against mpmath where both work."""
    for df, x in (("3001", "2990.5"), ("3001", "3100.25"), ("2842", "2500"), ("2842", "3300"),
                  ("3000.5", "2000"), ("3000.5", "3999"), ("3001", "2000")):
        dfq = Fraction(df)
        xv = mpf(x)
        a = mpf(dfq.numerator) / dfq.denominator / 2
        ref_q = gammainc(a, xv / 2, mp.inf, regularized=True)
        ref_p = gammainc(a, 0, xv / 2, regularized=True)
        if xv / 2 < a:
            got, ref = lower_series(xv, dfq), ref_p
        else:
            got, ref = upper_sum(xv, dfq), ref_q
        err = fabs(got / ref - 1)
        assert err < mpf(10) ** -70, (df, x, err)


# ---------------------------------------------------------------- labels

def label_of(v, n):
    """(digits, exponent) of v > 0 rounded to n digits: v ~ 0.DIGITS 10^E."""
    e = int(floor(log10(v))) + 1
    s = v * mpf(10) ** (n - e)
    if s >= 10 ** n:
        e += 1
        s /= 10
    elif s < 10 ** (n - 1):
        e -= 1
        s *= 10
    k = int(floor(s + mpf(1) / 2))
    if k >= 10 ** n:
        k //= 10
        e += 1
    return str(k), e


def midpoint_distance(v, n):
    """Signed relative distance of v > 0 from the n-digit midpoint nearest."""
    e = int(floor(log10(v))) + 1
    s = v * mpf(10) ** (n - e)
    if s < 10 ** (n - 1):
        s *= 10
    m = floor(s) + mpf(1) / 2
    return (s - m) / m


def shown(digits, e):
    """The program's layout: fixed for 1e-4 <= v < 10^N, else d.dddE-n."""
    N = len(digits)
    d = digits.rstrip("0") or "0"
    if -3 <= e <= N:
        if e > 0:
            text = d[:e] + "0" * max(0, e - len(d))
            if len(d) > e:
                text += "." + d[e:]
        else:
            text = "0." + "0" * (-e) + d
    else:
        text = d[0] + ("." + d[1:] if len(d) > 1 else "") + "E" + str(e - 1)
    return text


def typed(v, n):
    """v rounded to n significant digits, as typed: d.ddde-k."""
    s = nstr(v, n, strip_zeros=True, min_fixed=1, max_fixed=0)
    return s.replace("e+", "e")


def typed_fixed(v, n):
    """v rounded to n significant digits, in fixed notation where short."""
    if mpf("1e-6") <= v < mpf("1e15"):
        return nstr(v, n, strip_zeros=True, min_fixed=-mp.inf, max_fixed=mp.inf)
    return typed(v, n)


# ---------------------------------------------------------------- starts

def normal_upper_z(log10p):
    """z with P(Z > z) = 10^log10p (z > 0 for p < 1/2; rough for others)."""
    with mp.workdps(20):
        target = mpf(log10p) * log(10)
        z = mpf(0) if log10p > -0.3 else sqrt(-2 * target)
        for _ in range(60):
            q = erfc(z / sqrt(2)) / 2
            f = log(q) - target
            dens = exp(-z * z / 2) / sqrt(2 * mp.pi)
            z = z + f * q / dens
            if fabs(f) < mpf(10) ** -12:
                break
        return z


def rough_quantile(log10p, df, upper):
    """An x with log10 T(x) near log10p: rough, for choosing midpoints."""
    d = float(Fraction(df))
    a = d / 2
    if d >= 200:
        z = float(normal_upper_z(log10p))
        if not upper:
            z = -z
        c = 2 / (9 * d)
        base = 1 - c + z * math.sqrt(c)
        if base <= 0:
            return None
        return mpf(d) * mpf(base) ** 3
    L = log10p * math.log(10)
    with mp.workdps(20):
        if upper:
            y = mpf(max(a, -L) + 1)
            for _ in range(50):
                y = -L + (a - 1) * log(y) - loggamma(a)
                if y <= 0:
                    y = mpf(a) + 1
        else:
            y = exp((L + loggamma(a + 1)) / a)
        x = 2 * y
        # secant steps in log x on log T, in low precision
        lx = log(x)
        for _ in range(30):
            t = tail(exp(lx), df, upper)
            if t <= 0 or t >= 1:
                break
            g = log10(t) - log10p
            if fabs(g) < 1e-3:
                break
            h = mpf(10) ** -4
            t2 = tail(exp(lx + h), df, upper)
            if t2 <= 0 or t2 >= 1:
                break
            slope = (log10(t2) - log10(t)) / h
            if slope == 0:
                break
            step = -g / slope
            if fabs(step) > 2:
                step = 2 if step > 0 else -2
            lx += step
        return exp(lx)


DF_FIXED = ["1", "2", "3", "10", "100", "2842"]
DF_REAL = ["0.001", "0.5", "2.5"]
MAX_WHOLE = 2147483647


def draw_df(rng):
    u = rng.random()
    if u < 0.35:
        return rng.choice(DF_FIXED)
    if u < 0.55:
        return rng.choice(DF_REAL)
    if u < 0.58:
        return str(MAX_WHOLE)
    return str(min(MAX_WHOLE, int(math.exp(rng.uniform(0, math.log(MAX_WHOLE))))))


def draw_log10p(rng):
    """ordinary, moderate, far: (log10 p, band allowed for the result)."""
    u = rng.random()
    if u < 0.45:
        return rng.uniform(-15, -0.0005), (-16, 0)
    if u < 0.7:
        return rng.uniform(-300, -15), (-320, -10)
    return rng.uniform(-3990, -1010), (-4000, -1000)


def draw_delta(rng):
    d = mpf(10) ** mpf(-rng.uniform(13, 20))
    return d if rng.random() < 0.5 else -d


def in_range(x):
    return mpf("1e-4900") < x < mpf("1e4900")


def nine_digit_midpoint(v):
    """The 9-digit midpoint nearest v: (k + 1/2) 10^(e - 9), and k, e."""
    e = int(floor(log10(v))) + 1
    s = v * mpf(10) ** (9 - e)
    if s >= 10 ** 9:
        e += 1
        s /= 10
    elif s < 10 ** 8:
        e -= 1
        s *= 10
    k = int(floor(s))
    return (mpf(k) + mpf(1) / 2) * mpf(10) ** (e - 9), k, e


def neighbour_label(k, e, above):
    """The label beside the midpoint (k + 1/2) 10^(e-9): k or k + 1."""
    if not above:
        return str(k), e
    if k + 1 == 10 ** 9:
        return "100000000", e + 1
    return str(k + 1), e


# ---------------------------------------------------------------- near rows

def quantile_row(rng):
    df = draw_df(rng)
    upper = rng.random() < 0.5
    lp, band = draw_log10p(rng)
    x0 = rough_quantile(lp, df, upper)
    if x0 is None or not in_range(x0):
        return None
    m, k, e = nine_digit_midpoint(x0)
    delta = draw_delta(rng)
    xs = m * (1 + delta)
    p = tail(xs, df, upper)
    if not (0 < p < 1):
        return None
    l10 = float(log10(p))
    if not band[0] <= l10 <= band[1]:
        return None
    f = exp(log_density(xs, df))
    # digits of p so that rounding it moves the quantile by < 1e-3 |delta| x*
    allowed = mpf("1e-3") * fabs(delta) * xs * f
    n = 40
    while mpf(10) ** (int(floor(log10(p))) + 1 - n) / 2 > allowed:
        n += 1
    if n > 70:
        return None
    ps = typed_fixed(p, n)
    dp = mpf(ps) - p
    if not (0 < mpf(ps) < 1):
        return None
    dx = dp / f if not upper else -dp / f  # T rises (lower) or falls (upper) with x
    dist = (xs + dx - m) / m
    assert (dist > 0) == (delta > 0) and fabs(dist / delta - 1) < mpf("0.0011")
    assert fabs(dx) <= allowed / f
    digits, ex = neighbour_label(k, e, delta > 0)
    assert (digits, ex) == label_of(xs + dx, 9)
    form = "upper_quantile" if upper else "lower_quantile"
    return (form, ps, df, shown(digits, ex), nstr(dist, 4))


def probability_row(rng):
    df = draw_df(rng)
    upper = rng.random() < 0.5
    lp, band = draw_log10p(rng)
    xg = rough_quantile(lp, df, upper)
    if xg is None or not in_range(xg):
        return None
    xtext = typed_fixed(xg, 12)
    x = mpf(xtext)
    t = tail(x, df, upper)
    if not (0 < t < 1):
        return None
    if not band[0] <= float(log10(t)) <= band[1]:
        return None
    M, k, e = nine_digit_midpoint(t)
    delta = draw_delta(rng)
    target = M * (1 + delta)
    sign = -1 if upper else 1
    for _ in range(6):
        if fabs(t / target - 1) < mpf("1e-30"):
            break
        f = exp(log_density(x, df))
        slope = sign * f / t  # d ln T / dx
        xn = x - (log(t) - log(target)) / slope
        # digits so that rounding x moves T by < 1e-32 relative
        n = 40
        while fabs(slope) * xn * mpf(10) ** (1 - n) > mpf("1e-32"):
            n += 1
        if n > 75 or xn <= 0:
            return None
        xtext = typed_fixed(xn, n)
        x = mpf(xtext)
        t = tail(x, df, upper)
    else:
        return None
    if fabs(t / target - 1) >= mpf("1e-30"):
        return None
    dist = (t - M) / M
    if not (mpf("1e-20") * (1 - mpf("1e-9")) <= fabs(dist) <= mpf("1e-13") * (1 + mpf("1e-9"))):
        return None
    digits, ex = neighbour_label(k, e, dist > 0)
    assert (digits, ex) == label_of(t, 9)
    form = "upper_tail" if upper else "lower_tail"
    return (form, xtext, df, shown(digits, ex), nstr(dist, 4))


def near(count):
    rng = random.Random(2019)
    qrows, prows, skipped = [], [], 0
    while len(qrows) < count:
        r = quantile_row(rng)
        if r:
            qrows.append(r)
        else:
            skipped += 1
    while len(prows) < count:
        r = probability_row(rng)
        if r:
            prows.append(r)
        else:
            skipped += 1
    head = "form\tinput\tdf\tlabel\tdistance\n"
    for name, rows in (("near_midpoint_quantiles.tsv", qrows), ("near_midpoint_probabilities.tsv", prows)):
        with open(HERE / name, "w") as f:
            f.write(head)
            for r in rows:
                f.write("\t".join(r) + "\n")
    return len(qrows), len(prows), skipped


# ---------------------------------------------------------------- values

def label_text(v, n):
    if v == 0:
        return "0"
    digits, e = label_of(fabs(v), n)
    return ("-" if v < 0 else "") + digits + " " + str(e)


def far_from_midpoint(v, n):
    """v's n-digit label is safe: > 1e-5 of a unit in the last place away."""
    e = int(floor(log10(fabs(v)))) + 1
    s = fabs(v) * mpf(10) ** (n - e)
    frac = s - floor(s)
    return fabs(frac - mpf(1) / 2) > mpf("1e-5")


def log_tail(x, df, upper):
    """ln T(x); near T = 1 as ln(1 - the other tail)."""
    t = tail(x, df, upper)
    if t < mpf(1) / 2:
        return log(t)
    return mp.log1p(-tail(x, df, not upper))


VALUE_DF = ["0.001", "0.5", "2.5", "37.25", "1000.5", "1000000", "2147483647"]


def values():
    rng = random.Random(1930)
    rows = []
    for df in VALUE_DF:
        d = mpf(Fraction(df).numerator) / Fraction(df).denominator
        big = d > 1e5
        for n in (30, 50):
            for upper in (True, False):
                for factor in (("0.998", "1.003") if big else ("0.3", "1", "2.5")):
                    x = typed_fixed(d * mpf(factor) * (1 + mpf(rng.random()) / 100), 12)
                    t = tail(mpf(x), df, upper)
                    if far_from_midpoint(t, n):
                        rows.append(("tail", upper, x, df, n, label_text(t, n)))
                    lt = log_tail(mpf(x), df, upper)
                    if far_from_midpoint(lt, n):
                        rows.append(("log_tail", upper, x, df, n, label_text(lt, n)))
            x = typed_fixed(d * (1 + mpf(rng.random())), 12)
            ld = log_density(mpf(x), df)
            if far_from_midpoint(exp(ld), n):
                rows.append(("density", False, x, df, n, label_text(exp(ld), n)))
            if far_from_midpoint(ld, n):
                rows.append(("log_density", False, x, df, n, label_text(ld, n)))
            # quantiles from their answer: x* chosen, p = T(x*) to 60 digits
            for upper in (True, False):
                for factor in (("0.999", "1.001") if big else ("0.05", "1", "3")):
                    xs = d * mpf(factor) * (1 + mpf(rng.random()) / 10)
                    p = tail(xs, df, upper)
                    f = exp(log_density(xs, df))
                    # p typed to 60 digits, more where its rounding would
                    # move the quantile by more than 1e-10 of a unit in
                    # the last place; rows of p too near 1 are left out
                    ulp = mpf(10) ** (int(floor(log10(xs))) + 1 - n)
                    need = int(floor(log10(p))) + 1 - int(floor(log10(f * ulp * mpf("1e-10"))))
                    digits = max(60, need)
                    if digits > 80:
                        continue
                    ps = typed_fixed(p, digits)
                    if not 0 < mpf(ps) < 1:
                        continue
                    sign = -1 if upper else 1
                    xq = xs + (mpf(ps) - p) / (sign * f)
                    if far_from_midpoint(xq, n):
                        rows.append(("quantile", upper, ps, df, n, label_text(xq, n)))
    # far log-tails down to ln T of about -1e6, and far lower tails
    for df, x in (("10", "2000000"), ("1", "1999990"), ("0.001", "1500000"),
                  ("2147483647", "2200000000")):
        for n in (30, 50):
            lt = log_tail(mpf(x), df, True)
            if far_from_midpoint(lt, n):
                rows.append(("log_tail", True, x, df, n, label_text(lt, n)))
    for df, x in (("100", "1e-20000"), ("3", "1e-300000"), ("1e12", "1e-30")):
        for n in (30, 50):
            lt = log_tail(mpf(x), df, False)
            if far_from_midpoint(lt, n):
                rows.append(("log_tail", False, x, df, n, label_text(lt, n)))
    # quantiles from ln p: x* chosen, lp = ln T(x*) to 60 digits
    for df, x, upper in (("100", "40500", True), ("3", "1e-3000", False), ("10", "2000000", True),
                         ("2.5", "1e-50000", False), ("1000000", "1200000", True)):
        for n in (30, 50):
            xs = mpf(x) * (1 + mpf(rng.random()) / 1000)
            lt = log_tail(xs, df, upper)
            ls = typed(lt, 60)
            # d ln T / dx = -+ f / T
            slope = (-1 if upper else 1) * exp(log_density(xs, df) - lt)
            xq = xs + (mpf(ls) - lt) / slope
            if far_from_midpoint(xq, n):
                rows.append(("log_quantile", upper, ls, df, n, label_text(xq, n)))
    # df 1e12: a few points near the mode (each about 1e7 terms)
    for x, upper in (("1000001000000", True), ("999999000000", False)):
        t = tail(mpf(x), "1e12", upper)
        for n in (30, 50):
            if far_from_midpoint(t, n):
                rows.append(("tail", upper, x, "1e12", n, label_text(t, n)))
    with open(HERE / "arbiter_values.tsv", "w") as f:
        f.write("kind\ttail\tinput\tdf\tdigits\tlabel\n")
        for kind, upper, x, df, n, lab in rows:
            f.write(f"{kind}\t{'upper' if upper else 'lower'}\t{x}\t{df}\t{n}\t{lab}\n")
    return len(rows)


if __name__ == "__main__":
    which = sys.argv[1] if len(sys.argv) > 1 else "all"
    self_check()
    if which in ("all", "near"):
        print("near (quantiles, probabilities, draws redrawn):", near(300))
    if which in ("all", "values"):
        print("values:", values())
