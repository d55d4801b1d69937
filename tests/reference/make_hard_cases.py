#!/usr/bin/python3
"""Hard-case reference tables: quantiles next to nine-digit rounding boundaries,
and the upper-tail probability itself across the whole extended range.

Run once with Debian's python3-mpmath:  /usr/bin/python3 make_hard_cases.py
It writes hard_quantiles.tsv and upper_tail.tsv next to itself (two and a half
minutes on one core). The random draws use a fixed seed, so a rerun writes the
same tables byte for byte.

X is chi-square with df degrees of freedom, Q(x) = P(X > x) = Gamma(df/2, x/2) /
Gamma(df/2). Rounding to the 80-bit extended format (64-bit significand, ties to
even), the quantile solver, the nine-digit label and the 25-digit text are
those of make_tables.py, imported from it.

hard_quantiles.tsv   kind, p_text, df, text, value25: x* with Q(x*) = round64(p_text)
                     for whole df in 1 .. 2842, its nine-digit label and x* to 25
                     digits.
  named     documented and previously troublesome cases; the known labels are
            asserted here.
  random    p log-uniform in [2^-64, 0.5] (45 %), uniform in [0.5, 1 - 1e-9]
            (45 %), or 1 - p log-uniform in [1e-9, 1e-3] (10 %), printed with
            3 to 21 significant digits; df log-uniform in 1 .. 2842 (80 %) or
            uniform (20 %). Rows whose x* lies within a relative 1e-16 of a
            nine-digit half-way point are left out.
  midpoint  from a random df and p as above: m = the nine-digit half-way point
            nearest to x*, x_h = m (1 +- d) with d log-uniform in [1e-13, 1e-10]
            and a random side, p_text = Q(x_h) to 25 digits. The quantile of
            round64(p_text) is then solved afresh and its label must be the
            nine-digit neighbour of m on x_h's side (asserted). Draws where
            rounding p_text to 64 bits moves x by more than d/4 (p near 1 with
            few degrees of freedom) are drawn again, since there the side is not
            determined by x_h.
  Left out everywhere: rows where the calculator stops with its range error,
  i.e. (df/2 - 1) ln(ceil(x*) + 1) > ln(largest extended value) - 1 (the power
  factor of the integrand overflows during the search over whole numbers), and
  rows where round64(1 - p_ext) == 1.
  Every quantile is solved at 60 and at 80 digits and checked against the closed
  form of Q (make_tables.solved).

upper_tail.tsv       kind, df, x_text, expect, text, value25: Q(round64(x_text)).
  grid      df 1, 2, 3, 10, 100, 1000, 2842, 3212, 1e5, 1e7, 2147483647; x from 0
            and tiny values, below the mode, the mean and mean +- k sqrt(2 df)
            (k = 1..5), x where Q is about 1e-10, 1e-20, 1e-100, 1e-1000,
            1e-4000, 1e-4930, 1e-4935 and 1e-5000 (20 digits), and ten times
            the last x (3 digits).
  roundtrip x_text = value25 of 150 hard_quantiles rows (all named ones, the
            rest a seeded sample).
  expect is "too_small" (text and value25 "-") where Q < 2^-16382, the smallest
  normal extended value; rows within a factor 1.01 of that bound, and rows whose
  Q lies within a relative 1e-15 of a nine-digit half-way point, are left out.

  Q is computed by mpmath's gammainc at 50 and 70 digits and by independent
  routes, all of which must agree to 30 digits:
    df <= 1e5   the finite closed forms of make_tables.py (erfc / exp and a sum);
    all grid    the density integrated in logarithms (mp.quad), so that a value
                like 1e-4930 is the exponential of a computed logarithm times an
                integral of order one;
    df >= 1e5   Temme's uniform expansion Q = erfc(eta sqrt(a/2))/2
                + exp(-a eta^2/2) / sqrt(2 pi a) * sum c_k(eta) a^-k, a = df/2,
                at 50 and 70 digits. gammainc gives up (no convergence) for most
                x at df = 2147483647; there the expansion and the integral,
                each at both precisions, carry the row.
"""

import os
import random
import sys
import time
from fractions import Fraction
from math import comb

sys.dont_write_bytecode = True           # no __pycache__ beside the tables
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from mpmath import mp, mpf  # noqa: E402

from make_tables import (check_rounding_against_mpmath, decimal_exponent,  # noqa: E402
                         density, general9, quantile, round64, sci, short_decimal,
                         solved, text9, to_mpf, upper, upper_closed_form)

SEED = 20240617
N_RANDOM = 400
N_MIDPOINT = 400
N_ROUNDTRIP = 150

LN_MAX_EXT = mpf("11356.5234062941439494919310779707648912")
TWO_M64 = Fraction(1, 2 ** 64)
SMALLEST_NORMAL = mp.ldexp(mpf(1), -16382)
AGREE = mpf(10) ** -30

NAMED = [("2.07423E-8", 64, "146.477374"), ("1.1466537086326014e-8", 2326, None),
         ("0.05", 1, "3.84145882"), ("0.05", 10, "18.3070381"), ("0.05", 100, "124.342113"),
         ("0.05", 2842, "2967.13589"), ("0.01", 1, "6.6348966"), ("0.95", 1, "0.00393214"),
         ("0.999", 1, "1.57079715E-6")]

GRID_DF = [1, 2, 3, 10, 100, 1000, 2842, 3212, 100000, 10000000, 2147483647]
TINY_X = ["0", "1e-4000", "1e-300", "1e-30", "1e-10"]
TAIL_LOG10 = [-10, -20, -100, -1000, -4000, -4930, -4935, -5000]


# ---------------------------------------------------------------- decimal texts

def dec_text(v, digits, exp_char="E"):
    """v > 0 to `digits` significant digits, trailing zeros dropped: fixed
    notation from 1e-4 up, "d.dddE-n" below."""
    e = decimal_exponent(v)
    n = int(mp.nint(v / mpf(10) ** (e - digits + 1)))
    if n == 10 ** digits:
        n //= 10
        e += 1
    if e >= -4:
        return fraction_text(Fraction(n) * Fraction(10) ** (e - digits + 1))
    d = str(n).rstrip("0")
    return d[0] + ("." + d[1:] if len(d) > 1 else "") + exp_char + str(e)


def fraction_text(fr):
    """A Fraction with a power-of-ten denominator, in fixed notation."""
    places = 0
    while (fr * 10 ** places).denominator != 1:
        places += 1
        assert places < 10000
    s = str((fr * 10 ** places).numerator).rjust(places + 1, "0")
    if places:
        s = (s[:-places] + "." + s[-places:]).rstrip("0").rstrip(".")
    return s


def near_midpoint(v, tol):
    """v within a relative tol of a point half-way between two nine-digit values."""
    e = decimal_exponent(v)
    m = v / mpf(10) ** (e - 8)
    frac = m - mp.floor(m)
    return abs(frac - mpf(1) / 2) < tol * m


def ext_of(text):
    """round64 of a decimal text (None for zero), cross-checked with mpmath's reading."""
    fr = Fraction(text)
    if fr == 0:
        return None
    ext = round64(fr)
    check_rounding_against_mpmath(text, ext)
    return ext


# ---------------------------------------------------------------- conditions that drop a row

def range_error(df, x):
    """The calculator's search over whole numbers up to ceil(x) overflows the power factor."""
    return (mpf(df) / 2 - 1) * mp.log(mp.ceil(x) + 1) > LN_MAX_EXT - 1


def lower_is_one(p_ext):
    return round64(1 - p_ext) == 1


# ---------------------------------------------------------------- Q by Temme's uniform expansion

def bernoulli(n):
    B = [Fraction(1)]
    for m in range(1, n + 1):
        B.append(-sum(comb(m + 1, j) * B[j] for j in range(m)) / Fraction(m + 1))
    return B


def gamma_star(K):
    """g_0 .. g_K with Gamma(a) / (sqrt(2 pi / a) (a/e)^a) ~ sum g_k a^-k."""
    B = bernoulli(K + 2)
    L = [Fraction(0)] * (K + 1)
    for n in range(1, K + 1):
        if 2 * n - 1 <= K:
            L[2 * n - 1] = B[2 * n] / (2 * n * (2 * n - 1))
    g = [Fraction(1)] + [Fraction(0)] * K
    for k in range(1, K + 1):
        g[k] = sum(j * L[j] * g[k - j] for j in range(1, k + 1)) / k
    return g


TEMME_K = 14


def temme_coefficients(K):
    """c_0 .. c_{K-1} as sums of eta^-j and mu^-j (mu = lambda - 1), from
    c_0 = 1/mu - 1/eta, c_k = (1/eta) c_{k-1}' + (-1)^k g_k / mu,
    where d mu / d eta = eta (1 + mu) / mu."""
    g = gamma_star(K)
    A, B = {1: Fraction(-1)}, {1: Fraction(1)}
    out = [(A, B)]
    for k in range(1, K):
        nA, nB = {}, {}
        for j, c in A.items():
            nA[j + 2] = nA.get(j + 2, 0) - j * c
        for j, c in B.items():
            nB[j + 1] = nB.get(j + 1, 0) - j * c
            nB[j + 2] = nB.get(j + 2, 0) - j * c
        nB[1] = nB.get(1, 0) + (-1) ** k * g[k]
        A, B = nA, nB
        out.append((A, B))
    return out


COEFFS = temme_coefficients(TEMME_K)


def c_value(k, eta, mu):
    A, B = COEFFS[k]
    s = mpf(0)
    for j, c in A.items():
        s += mpf(c.numerator) / c.denominator * eta ** (-j)
    for j, c in B.items():
        s += mpf(c.numerator) / c.denominator * mu ** (-j)
    return s


_C_AT_ZERO = {}


def c_at_zero(k):
    """c_k(0): the mean of c_k(+e) and c_k(-e), e = 1e-40, at enough digits to
    survive the cancellation of the eta^-j and mu^-j terms (error O(e^2))."""
    key = (k, mp.dps)
    if key not in _C_AT_ZERO:
        saved = mp.dps
        mp.dps = saved + 40 * (2 * k + 3) + 40
        e = mpf(10) ** -40
        vals = []
        for eta in (e, -e):
            mu = eta
            for _ in range(200):
                nmu = mu - (mu - mp.log1p(mu) - eta ** 2 / 2) * (1 + mu) / mu
                if nmu == mu:
                    break
                mu = nmu
            vals.append(c_value(k, eta, mu))
        r = (vals[0] + vals[1]) / 2
        mp.dps = saved
        _C_AT_ZERO[key] = +r
    return _C_AT_ZERO[key]


def q_temme(df, x):
    a = mpf(df) / 2
    saved = mp.dps
    mu = x / 2 / a - 1
    if mu == 0:
        eta = mpf(0)
    else:
        # c_k(eta) is a difference of terms up to |eta|^-(2k+1); carry the digits.
        mp.dps = saved + 20 + max(0, int(-mp.log10(abs(mu)))) * (2 * TEMME_K + 2)
        mu = x / 2 / a - 1
        eta = mp.sqrt(2 * (mu - mp.log1p(mu)))
        if mu < 0:
            eta = -eta
    s, ak, last = mpf(0), mpf(1), None
    for k in range(TEMME_K):
        t = (c_at_zero(k) if mu == 0 else c_value(k, eta, mu)) / ak
        if last is not None and abs(t) > abs(last):
            break                            # the asymptotic series turns
        s += t
        last = t
        if abs(t) < mpf(10) ** -(saved + 10) * abs(s):
            break
        ak *= a
    if abs(last) > mpf(10) ** -40 * abs(s):
        mp.dps = saved
        raise RuntimeError("uniform expansion short of terms at df=%d" % df)
    mp.dps = saved + 20
    r = mp.erfc(eta * mp.sqrt(a / 2)) / 2 + mp.exp(-a * eta ** 2 / 2) / mp.sqrt(2 * mp.pi * a) * s
    mp.dps = saved
    return +r


# ---------------------------------------------------------------- Q by integrating the density

def q_quad(df, x):
    """Q from the density written as exp(g(x)) exp(g(t) - g(x)): the upper
    integral above the median, 1 - the lower one below it."""
    if x == 0:
        return mpf(1)
    saved = mp.dps
    mp.dps = saved + 20
    k = mpf(df) / 2
    gx = (k - 1) * mp.log(x / 2) - x / 2 - mp.loggamma(k) - mp.log(2)
    median = df * (1 - mpf(2) / (9 * df)) ** 3
    stop = (saved + 20) * mp.log(10)
    d2 = abs(k - 1) / x ** 2
    # Both integrals run over variables of order one: tanh-sinh nodes on an
    # interval like [0, 1e-4000] lose their relative accuracy.
    if x >= median:
        step = 1 / (abs((k - 1) / x - mpf(1) / 2) + mp.sqrt(d2))

        def h(w):                            # t = x + step w
            return (k - 1) * mp.log1p(step * w / x) - step * w / 2
        pts, w = [mpf(0)], mpf(1)
        while h(w) > -stop:
            pts.append(w)
            w *= 2
        pts += [w, mp.inf]
        integral, err = mp.quad(lambda w: mp.exp(h(w)), pts, error=True)
        integral, err = integral * step, err * step
        r = mp.exp(gx) * integral
    else:
        # below the median the integrand rises towards t = x
        if k < 1:
            # t = x v^(1/k) takes away the singularity (t/x)^(k-1) at t = 0
            integral, err = mp.quad(lambda v: mp.exp((x - x * v ** (1 / k)) / 2), [0, 1],
                                    error=True)
            integral, err = integral * x / k, err * x / k
        else:
            def h(v):                        # t = x v
                return (k - 1) * mp.log(v) + x * (1 - v) / 2
            step = 1 / (abs(mpf(1) / 2 - (k - 1) / x) + mp.sqrt(d2)) / x
            pts, s = [mpf(1)], step
            while s < 1 and h(1 - s) > -stop:
                pts.append(1 - s)
                s *= 2
            pts.append(mpf(0))
            integral, err = mp.quad(lambda v: mp.exp(h(v)), pts[::-1], error=True)
            integral, err = integral * x, err * x
        r = 1 - mp.exp(gx) * integral
    if err > mpf(10) ** -(saved - 5) * abs(integral):
        mp.dps = saved
        raise RuntimeError("quadrature error %s at df=%d" % (mp.nstr(err, 3), df))
    mp.dps = saved
    return +r


# ---------------------------------------------------------------- Q, checked

STATS = {"worst": mpf(0), "methods": {}, "seconds": {}}


def checked_q(df, x_ext, with_quad):
    """Q(x_ext) at 70 digits, after every applicable route has agreed to 30 digits."""
    if x_ext is None:
        return mpf(1), "exact"
    vals = {}

    def run(name, dps, f):
        t = time.time()
        mp.dps = dps
        x = to_mpf(x_ext)
        try:
            vals[name] = f(x)
        except mp.NoConvergence:
            pass
        STATS["seconds"][name.split("@")[0], df] = (STATS["seconds"].get((name.split("@")[0], df), 0)
                                                    + time.time() - t)

    run("gammainc@50", 50, lambda x: upper(df, x))
    run("gammainc@70", 70, lambda x: upper(df, x))
    if df <= 100000:
        run("closed@70", 70, lambda x: upper_closed_form(df, x))
    if with_quad:
        run("quad@50", 50, lambda x: q_quad(df, x))
    if df >= 100000:
        run("temme@50", 50, lambda x: q_temme(df, x))
        run("temme@70", 70, lambda x: q_temme(df, x))
    if "gammainc@70" not in vals and with_quad:
        run("quad@70", 70, lambda x: q_quad(df, x))
    mp.dps = 70
    precisions = {n.split("@")[1] for n in vals}
    routes = {n.split("@")[0] for n in vals}
    if len(precisions) < 2 or len(routes) < 2:
        sys.exit("df=%d x=%s: only %s available" % (df, sci(to_mpf(x_ext)), sorted(vals)))
    best = vals.get("gammainc@70", vals.get("temme@70"))
    for name, v in vals.items():
        rel = abs(v - best) / best
        STATS["worst"] = max(STATS["worst"], rel)
        if rel > AGREE:
            sys.exit("df=%d x=%s: %s differs from the others by %s"
                     % (df, sci(to_mpf(x_ext)), name, mp.nstr(rel, 3)))
    key = "+".join(sorted(vals))
    STATS["methods"][key] = STATS["methods"].get(key, 0) + 1
    return best, key


# ---------------------------------------------------------------- random draws

def uniform_mpf(rng, lo, hi):
    return lo + (hi - lo) * mpf(rng.getrandbits(96)) / mpf(2) ** 96


def draw_p(rng):
    mp.dps = 40
    r = rng.random()
    if r < 0.45:
        p = mp.exp(uniform_mpf(rng, -64 * mp.log(2), mp.log(mpf(1) / 2)))
    elif r < 0.9:
        p = uniform_mpf(rng, mpf(1) / 2, 1 - mpf(10) ** -9)
    else:
        p = 1 - mp.exp(uniform_mpf(rng, mp.log(mpf(10) ** -9), mp.log(mpf(10) ** -3)))
    return p


def p_text_of(rng, p):
    digits = rng.randint(3, 21)
    if p > mpf(1) / 2:
        # keep enough digits that the text stays below 1 and keeps 1 - p
        digits = max(digits, 3 - decimal_exponent(1 - p))
    text = dec_text(p, digits)
    assert 0 < Fraction(text) < 1
    return text


def draw_df(rng):
    if rng.random() < 0.8:
        return min(2842, max(1, int(round(2842 ** rng.random()))))
    return rng.randint(1, 2842)


# ---------------------------------------------------------------- table 1

def quantile_row(kind, p_text, df):
    """(row, x) or (None, reason)."""
    p_ext = ext_of(p_text)
    if lower_is_one(p_ext):
        return None, "1 - p rounds to 1"
    x, _, _ = solved(df, p_ext)
    if range_error(df, x):
        return None, "range error"
    if kind != "midpoint" and near_midpoint(x, mpf(10) ** -16):
        return None, "near a half-way point"
    return (kind, p_text, str(df), text9(x)[0], sci(x)), x


def hard_quantiles(rng, skipped):
    rows = []
    for p_text, df, known in NAMED:
        row, x = quantile_row("named", p_text, df)
        if row is None:
            sys.exit("named p=%s df=%d left out: %s" % (p_text, df, x))
        if known is not None and row[3] != known:
            sys.exit("named p=%s df=%d: label %s, expected %s" % (p_text, df, row[3], known))
        rows.append(row)

    n = 0
    while n < N_RANDOM:
        df = draw_df(rng)
        p_text = p_text_of(rng, draw_p(rng))
        row, why = quantile_row("random", p_text, df)
        if row is None:
            skipped["random: " + why] = skipped.get("random: " + why, 0) + 1
            continue
        rows.append(row)
        n += 1

    n = 0
    while n < N_MIDPOINT:
        df = draw_df(rng)
        p0 = draw_p(rng)
        delta_exp = uniform_mpf(rng, -13, -10)
        above = rng.random() < 0.5
        mp.dps = 45
        x0 = quantile(df, p0)
        if range_error(df, x0):
            skipped["midpoint: range error"] = skipped.get("midpoint: range error", 0) + 1
            continue
        e = decimal_exponent(x0)
        unit = mpf(10) ** (e - 8)
        fl = int(mp.floor(x0 / unit))
        m = (fl + mpf(1) / 2) * unit
        delta = mpf(10) ** delta_exp
        x_h = m * (1 + delta) if above else m * (1 - delta)
        p = upper(df, x_h)
        p_text = dec_text(p, 25)
        if not 0 < Fraction(p_text) < 1:
            skipped["midpoint: p outside (0, 1)"] = skipped.get("midpoint: p outside (0, 1)", 0) + 1
            continue
        p_ext = ext_of(p_text)
        # How far x moves when p is replaced by what the calculator reads.
        moved = abs(to_mpf(p_ext) - p) / density(df, x_h) / x_h
        if moved > delta / 4:
            skipped["midpoint: 64-bit p too coarse"] = skipped.get("midpoint: 64-bit p too coarse", 0) + 1
            continue
        row, x = quantile_row("midpoint", p_text, df)
        if row is None:
            skipped["midpoint: " + x] = skipped.get("midpoint: " + x, 0) + 1
            continue
        want = general9(fl + 1 if above else fl, e + 1)
        if row[3] != want:
            sys.exit("midpoint df=%d p=%s: label %s, x_h is on the side of %s"
                     % (df, p_text, row[3], want))
        rows.append(row)
        n += 1
    return rows


# ---------------------------------------------------------------- table 2

def solve_tail(df, log10_target):
    """x > df with Q(x) close to 10^log10_target (about 22 digits), from
    gammainc, or the uniform expansion where gammainc gives up."""
    mp.dps = 30
    target = log10_target * mp.log(10)
    k = mpf(df) / 2
    sigma = mp.sqrt(2 * mpf(df))

    def q(x):
        try:
            return upper(df, x)
        except mp.NoConvergence:
            return q_temme(df, x)

    def phi(x):
        return mp.log(q(x)) - target

    lo, width = mpf(df), sigma
    while phi(df + width) > 0:
        lo = df + width
        width *= 2
    hi = df + width
    x = (lo + hi) / 2
    for _ in range(200):
        v = phi(x)
        if v > 0:
            lo = x
        else:
            hi = x
        logf = (k - 1) * mp.log(x / 2) - x / 2 - mp.loggamma(k) - mp.log(2)
        slope = -mp.exp(logf - mp.log(q(x)))
        nx = x - v / slope
        if not lo < nx < hi:
            nx = (lo + hi) / 2
        if abs(nx - x) < mpf(10) ** -24 * x or hi - lo < mpf(10) ** -24 * x:
            return nx
        x = nx
    raise RuntimeError("no tail point for df=%d, 1e%d" % (df, log10_target))


def grid_x_texts(df):
    texts = list(TINY_X)
    mode = df - 2
    if mode > 0:
        texts += [fraction_text(Fraction(mode, 2)), fraction_text(Fraction(9 * mode, 10))]
    else:
        texts += ["0.1", "0.5"]
    texts.append(str(df))
    mp.dps = 40
    sigma = mp.sqrt(2 * mpf(df))
    for j in range(1, 6):
        for v in (df - j * sigma, df + j * sigma):
            if v > 0:
                texts.append(dec_text(v, 20))
    far = None
    for t in TAIL_LOG10:
        far = solve_tail(df, t)
        mp.dps = 30
        texts.append(dec_text(far, 20))
    texts.append(short_decimal(10 * far, 3))
    out = []
    for t in texts:
        if t not in out:
            out.append(t)
    return out


def tail_row(kind, df, x_text, with_quad, skipped):
    x_ext = ext_of(x_text)
    q, _ = checked_q(df, x_ext, with_quad)
    if SMALLEST_NORMAL / mpf("1.01") <= q <= SMALLEST_NORMAL * mpf("1.01"):
        skipped[kind + ": at the normal bound"] = skipped.get(kind + ": at the normal bound", 0) + 1
        return None
    if q < SMALLEST_NORMAL:
        return (kind, str(df), x_text, "too_small", "-", "-")
    if near_midpoint(q, mpf(10) ** -15):
        skipped[kind + ": near a half-way point"] = skipped.get(kind + ": near a half-way point", 0) + 1
        return None
    return (kind, str(df), x_text, "value", text9(q)[0], sci(q))


def upper_tail(rng, q_rows, skipped):
    rows = []
    for df in GRID_DF:
        for x_text in grid_x_texts(df):
            row = tail_row("grid", df, x_text, True, skipped)
            if row is not None:
                rows.append(row)
    named = [r for r in q_rows if r[0] == "named"]
    others = [r for r in q_rows if r[0] != "named"]
    for r in named + rng.sample(others, N_ROUNDTRIP - len(named)):
        row = tail_row("roundtrip", int(r[2]), r[4], False, skipped)
        if row is not None:
            rows.append(row)
    return rows


# ---------------------------------------------------------------- main

def write(name, header, rows):
    with open(os.path.join(HERE, name), "w") as f:
        f.write("#" + "\t".join(header) + "\n")
        for r in rows:
            f.write("\t".join(r) + "\n")


def main():
    t0 = time.time()
    rng = random.Random(SEED)
    skipped = {}

    q_rows = hard_quantiles(rng, skipped)
    t1 = time.time()
    t_rows = upper_tail(rng, q_rows, skipped)
    t2 = time.time()

    write("hard_quantiles.tsv", ["kind", "p_text", "df", "text", "value25"], q_rows)
    write("upper_tail.tsv", ["kind", "df", "x_text", "expect", "text", "value25"], t_rows)

    def count(rows, kind):
        return sum(1 for r in rows if r[0] == kind)

    print("hard_quantiles.tsv: %d named, %d random, %d midpoint rows (%.1f s)"
          % (count(q_rows, "named"), count(q_rows, "random"), count(q_rows, "midpoint"), t1 - t0))
    print("upper_tail.tsv: %d grid rows (%d too_small), %d roundtrip rows (%.1f s)"
          % (count(t_rows, "grid"), sum(1 for r in t_rows if r[3] == "too_small"),
             count(t_rows, "roundtrip"), t2 - t1))
    for why in sorted(skipped):
        print("  left out or drawn again: %s: %d" % (why, skipped[why]))
    print("routes behind each Q:")
    for key in sorted(STATS["methods"]):
        print("  %s: %d" % (key, STATS["methods"][key]))
    print("largest relative difference between routes or precisions for Q: %s"
          % mp.nstr(STATS["worst"], 3))
    for df in GRID_DF:
        if df >= 100000:
            parts = ["%s %.1f s" % (name, sec) for (name, d), sec in sorted(STATS["seconds"].items())
                     if d == df]
            print("  df=%d: %s" % (df, ", ".join(parts)))
    print("%.1f s" % (time.time() - t0))


if __name__ == "__main__":
    main()
