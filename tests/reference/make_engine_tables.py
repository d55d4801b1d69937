#!/usr/bin/python3
"""Reference tables for the engine (both tails, both quantiles, any df from 1
to 2147483647), from mpmath.

Run once with Debian's python3-mpmath:  /usr/bin/python3 make_engine_tables.py
It writes engine_tails.tsv, engine_quantiles.tsv and engine_intervals.tsv next
to itself (a few minutes on one core). The draws use a fixed seed, so a rerun
writes the same tables byte for byte.

X is chi-square with df degrees of freedom, a = df/2, y = x/2, P(x) = P(X <= x)
= gammainc(a, 0, y) and Q(x) = P(X > x), regularized. Every x and p is the
80-bit extended value (64-bit significand, ties to even) of its decimal text,
as the program reads it (round64 of make_tables.py).

Each tail is computed by the routes that apply, each at 40 and at 60 digits,
and all must agree to 30 digits: mpmath's gammainc; the power series of P
(y < 0.999 a, or y < 2000 for df <= 2000); the finite closed form of Q
(df <= 1000); Legendre's continued fraction of Q (y > 1.5 a + 10); Temme's
uniform expansion (df >= 1e4, a/50 < y < 50 a: Q above the middle as
make_hard_cases.py has it, P below it with the signs turned). For df >= 1e5
within 30 % of the middle gammainc is not asked (it gives up there, after
minutes); there the series and the expansion, or the expansion alone at both
precisions, carry the row. The other tail is 1 minus the one computed, at 60
digits, and only where it is above 1e-5. The routes behind each row are
counted in the script's output.

Quantiles are solved by Newton's iteration on the logarithm of the smaller
tail (in ln x, with a bracket) on 45-digit tails, and finished by one step on
the checked tails above.

engine_tails.tsv   kind, df, x_text, lnP, lnQ, P_text, Q_text
  lnP, lnQ  natural logarithms of the tails to 25 digits ("-inf" for P at 0)
  P_text    the nine-digit label of P (rounded half up), or "too_small" below
            2^-16382, the smallest normal extended value; Q_text likewise
  grid      df 1..5, 10, 31, 32, 33, 40, 41, 99, 100, 101, 1000, 2842, 1e4, 1e5,
            1e6, 1e7, 2147483647; x from 1e-4000 up through fractions of df,
            the mean +- k sqrt(2 df), to where Q is about 1e-4930 and beyond
  midpoint  x where P (tail "lower") or Q ("upper") lies a relative 1e-13 to
            1e-10 beside a nine-digit half-way point, on a recorded side; the
            label asserted to be the neighbour on that side. x_text has 25
            digits; draws where its rounding to 64 bits moves the tail by more
            than a quarter of that distance are drawn again.
  Rows within a relative 1e-15 of a half-way point (other than midpoint rows,
  whose distance is their point) and within 1 % of the normal bound are left
  out.

engine_quantiles.tsv   kind, tail, p_text, df, text, value25
  tail      "upper": x with Q(x) = p; "lower": x with P(x) = p
  text      the nine-digit label of x, or "underflow" where x < 2^-16382
  named     the documented cases
  random    p log-uniform from 2^-16382 to 1/2 (45 %), uniform in
            [1/2, 1 - 1e-9] (45 %), 1 - p log-uniform in [1e-9, 1e-3]; df
            log-uniform in 1 .. 2147483647; p printed with 3 to 21 digits
  midpoint  x_h a relative 1e-13 to 1e-10 beside a nine-digit half-way point of
            the quantile of a random (p, df); p_text = the tail at x_h to 25
            digits; the label asserted to be the neighbour on x_h's side

engine_intervals.tsv   kind, df, a_text, b_text, text, value25: P(a < X <= b)
  grid      for df 1, 2, 5, 10, 100, 1000, 1e5, 2147483647: across the middle,
            within each tail, far out (Q(a) about 1e-1000 and 1e-4930), narrow
            intervals (b = a (1 + 1e-9) and a (1 + 1e-3)) and [0, df];
            "too_small" below 2^-16382
"""

import os
import random
import sys
import time
from fractions import Fraction

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from mpmath import mp, mpf  # noqa: E402

from make_tables import decimal_exponent, general9, round64, sci, text9, to_mpf  # noqa: E402
import make_hard_cases as hc  # noqa: E402
from make_hard_cases import dec_text, near_midpoint, q_temme, upper_closed_form  # noqa: E402

SEED = 20261216
N_RANDOM = 240
N_MIDPOINT_Q = 120
N_MIDPOINT_T = 120
SMALLEST = mp.ldexp(mpf(1), -16382)
AGREE = mpf(10) ** -30
GRID_DF = [1, 2, 3, 4, 5, 10, 31, 32, 33, 40, 41, 99, 100, 101, 1000, 2842, 10000, 100000,
           1000000, 10000000, 2147483647]
FRACTIONS = ["0.001", "0.1", "0.3", "0.49", "0.51", "0.8", "0.95", "1", "1.05", "1.2", "1.99",
             "2.01", "3", "10"]
STATS = {"routes": {}, "worst": mpf(0)}


# ---------------------------------------------------------------- the tails

def series_p(a, y):
    s, t, n = mpf(1), mpf(1), 0
    while True:
        n += 1
        t *= y / (a + n)
        s += t
        if t < s * mpf(10) ** -(mp.dps + 5):
            break
    return mp.exp(a * mp.log(y) - y - mp.loggamma(a + 1)) * s


def tails_at(df, x, dps):
    """{route: (P, Q)} at dps digits."""
    mp.dps = dps
    a, y = mpf(df) / 2, x / 2
    out = {}
    # gammainc spends minutes before it gives up for large df near the
    # middle; the expansion and the series carry those rows.
    if not (df >= 100000 and abs(y / a - 1) < mpf("0.3")):
        try:
            out["gammainc"] = (mp.gammainc(a, 0, y, regularized=True),
                               mp.gammainc(a, y, mp.inf, regularized=True))
        except mp.NoConvergence:
            pass
    # The series takes about 50 / (1 - y/a) terms below the middle.
    if y < a * (1 - mpf("0.001")) or (df <= 2000 and y < 2000):
        p = series_p(a, y)
        out["series"] = (p, None)
    if df <= 1000:
        out["closed"] = (None, upper_closed_form(df, x))
    if y > 1.5 * a + 10:
        q = cf_q(a, y)
        if q is not None:
            out["fraction"] = (None, q)
    if df >= 10000 and a / 50 < y < 50 * a:
        if y >= a:
            out["temme"] = (None, q_temme(df, x))
        else:
            out["temme"] = (p_temme(df, x), None)
    return out


def cf_q(a, y):
    """Q by Legendre's continued fraction (modified Lentz), for y well above a;
    None if it has not settled in 20000 steps."""
    tiny = mpf(10) ** -(mp.dps * 4)
    b = y + 1 - a
    c, d = 1 / tiny, 1 / b
    h = d
    for i in range(1, 20000):
        an = -i * (i - a)
        b += 2
        d = an * d + b
        d = tiny if abs(d) < tiny else d
        c = b + an / c
        c = tiny if abs(c) < tiny else c
        d = 1 / d
        delta = d * c
        h *= delta
        if abs(delta - 1) < mpf(10) ** -(mp.dps + 3):
            return mp.exp(a * mp.log(y) - y - mp.loggamma(a)) * h
    return None


def p_temme(df, x):
    """P by the uniform expansion of make_hard_cases.q_temme, below the middle:
    P = erfc(-eta sqrt(a/2))/2 - exp(-a eta^2/2) / sqrt(2 pi a) sum c_k(eta) a^-k."""
    a = mpf(df) / 2
    saved = mp.dps
    mu = x / 2 / a - 1
    mp.dps = saved + 20 + max(0, int(-mp.log10(abs(mu)))) * (2 * hc.TEMME_K + 2)
    mu = x / 2 / a - 1
    eta = -mp.sqrt(2 * (mu - mp.log1p(mu)))
    s, ak, last = mpf(0), mpf(1), None
    for k in range(hc.TEMME_K):
        t = hc.c_value(k, eta, mu) / ak
        if last is not None and abs(t) > abs(last):
            break
        s += t
        last = t
        if abs(t) < mpf(10) ** -(saved + 10) * abs(s):
            break
        ak *= a
    if abs(last) > mpf(10) ** -40 * abs(s):
        mp.dps = saved
        raise RuntimeError("uniform expansion short of terms at df=%d" % df)
    mp.dps = saved + 20
    r = mp.erfc(-eta * mp.sqrt(a / 2)) / 2 - mp.exp(-a * eta ** 2 / 2) / mp.sqrt(2 * mp.pi * a) * s
    mp.dps = saved
    return +r


def tails(df, x):
    """(P, Q) at 60 digits after the routes and precisions agree to 30 digits."""
    if x == 0:
        return mpf(0), mpf(1)
    got = {}
    for dps in (40, 60):
        for route, pq in tails_at(df, x, dps).items():
            got[(route, dps)] = pq
    mp.dps = 60
    values = {0: [], 1: []}
    for (route, dps), pq in got.items():
        for i in (0, 1):
            if pq[i] is not None:
                values[i].append((route, dps, pq[i]))
    result = []
    for i in (0, 1):
        vs = values[i]
        # A route that answered at one precision only carries nothing alone.
        if len(vs) < 2:
            result.append(None)
            continue
        best = [v for r, d, v in vs if d == 60][0]
        for r, d, v in vs:
            # Far below any range only the logarithm is asked for, to 25 digits:
            # compared there (e^-5e299 carries no digits of its own at 60).
            if best < mpf(10) ** -100000:
                rel = abs(mp.log(v) / mp.log(best) - 1)
            else:
                rel = abs(v - best) / best
            STATS["worst"] = max(STATS["worst"], rel)
            if rel > AGREE:
                sys.exit("df=%d x=%s: %s@%d differs by %s" % (df, sci(x), r, d, mp.nstr(rel, 3)))
        if len({r for r, d, v in vs}) < 2 and vs[0][0] not in ("temme", "gammainc"):
            sys.exit("df=%d x=%s: one route only for %s" % (df, sci(x), "PQ"[i]))
        key = "PQ"[i] + ":" + "+".join(sorted({r for r, d, v in vs}))
        STATS["routes"][key] = STATS["routes"].get(key, 0) + 1
        result.append(best)
    P, Q = result
    if P is None and Q is None:
        sys.exit("df=%d x=%s: no tail" % (df, sci(x)))
    # The other tail as 1 minus the one known, with the digits its size needs.
    if P is None or Q is None:
        known = Q if P is None else P
        mp.dps = 60
        other = 1 - known
        # known agrees to 30 digits: 1 - known keeps 25 of them above 1e-5.
        if other < mpf(10) ** -5:
            sys.exit("df=%d x=%s: the larger tail alone" % (df, sci(x)))
        if P is None:
            P = other
        else:
            Q = other
    return P, Q


def log_text(v):
    if v == 0:
        return "-inf"
    mp.dps = 60
    return mp.nstr(mp.log(v), 25, min_fixed=-1, max_fixed=1, strip_zeros=False)


def label_or_small(v):
    if v < SMALLEST:
        return "too_small"
    return text9(v)[0]


# ---------------------------------------------------------------- quantiles

def log_density(df, x):
    a = mpf(df) / 2
    return (a - 1) * mp.log(x / 2) - x / 2 - mp.loggamma(a) - mp.log(2)


def solve(df, p, upper):
    """x with Q(x) = p (upper) or P(x) = p, to about 40 digits, by Newton's
    iteration on the logarithm of the smaller tail in ln x, with a bracket."""
    mp.dps = 50
    small = p <= mpf(1) / 2
    side_upper = upper == small
    t = p if small else 1 - p
    L = mp.log(t)
    a = mpf(df) / 2
    if side_upper:
        x = mpf(df) + mp.sqrt(2 * mpf(df)) * mp.sqrt(-2 * L) + 2 * (-L)
    else:
        x = 2 * mp.exp((L + mp.loggamma(a + 1)) / a)
        x = min(x, mpf(df))
    lo, hi = mpf(0), mp.inf
    for _ in range(400):
        P, Q = quick_tails(df, x)
        mp.dps = 50
        T = Q if side_upper else P
        g = mp.log(T) - L
        if (g > 0) == side_upper:
            lo = x
        else:
            hi = x
        slope = (-1 if side_upper else 1) * mp.exp(log_density(df, x) - mp.log(T)) * x
        nx = x * mp.exp(-g / slope)
        # 30 digits: the 45-digit steps carry no more near the middle.
        if abs(nx / x - 1) < mpf(10) ** -30:
            break
        if not (lo < nx < hi):
            nx = 2 * lo if hi == mp.inf else (hi / 2 if lo == 0 else mp.sqrt(lo * hi))
        x = nx
    else:
        raise RuntimeError("no quantile for df=%d p=%s" % (df, sci(p)))
    # One last step on the checked tails: its residual is squared away.
    P, Q = tails(df, nx)
    mp.dps = 50
    T = Q if side_upper else P
    slope = (-1 if side_upper else 1) * mp.exp(log_density(df, nx) - mp.log(T)) * nx
    return nx * mp.exp(-(mp.log(T) - L) / slope)


def quick_tails(df, x):
    """(P, Q) at 45 digits by one route, for the steps of the iteration; the
    root is checked on tails() at the end."""
    mp.dps = 45
    a, y = mpf(df) / 2, x / 2
    if df >= 10000 and a / 50 < y < 50 * a:
        if y >= a:
            q = q_temme(df, x)
            return 1 - q, q
        p = p_temme(df, x)
        return p, 1 - p
    try:
        return (mp.gammainc(a, 0, y, regularized=True),
                mp.gammainc(a, y, mp.inf, regularized=True))
    except mp.NoConvergence:
        return tails(df, x)


def uniform_mpf(rng, lo, hi):
    return lo + (hi - lo) * mpf(rng.getrandbits(96)) / mpf(2) ** 96


def draw_p(rng):
    mp.dps = 40
    r = rng.random()
    if r < 0.45:
        return mp.exp(uniform_mpf(rng, -16381 * mp.log(2), mp.log(mpf(1) / 2)))
    if r < 0.9:
        return uniform_mpf(rng, mpf(1) / 2, 1 - mpf(10) ** -9)
    return 1 - mp.exp(uniform_mpf(rng, mp.log(mpf(10) ** -9), mp.log(mpf(10) ** -3)))


def draw_df(rng):
    return max(1, min(2147483647, int(mp.nint(mp.exp(uniform_mpf(rng, 0, mp.log(2147483647)))))))


def p_text_of(rng, p):
    digits = rng.randint(3, 21)
    if p > mpf(1) / 2:
        digits = max(digits, 3 - decimal_exponent(1 - p))
    return dec_text(p, digits)


def ext(text):
    return to_mpf(round64(Fraction(text)))


def quantile_row(kind, tail, p_text, df, want=None):
    p = ext(p_text)
    x = solve(df, p, tail == "upper")
    mp.dps = 50
    if x < SMALLEST:
        text = "underflow"
        if want is not None:
            sys.exit("midpoint underflow")
        return (kind, tail, p_text, str(df), text, "-"), x
    if kind != "midpoint" and near_midpoint(x, mpf(10) ** -15):
        return None, x
    if x < SMALLEST * mpf("1.01") and kind != "named":
        return None, x
    text = text9(x)[0]
    if want is not None and text != want:
        sys.exit("midpoint %s df=%d p=%s: label %s, expected %s" % (tail, df, p_text, text, want))
    return (kind, tail, p_text, str(df), text, sci(x)), x


NAMED = [("upper", "0.05", 1, "3.84145882"), ("lower", "1e-300", 1, "1.57079633E-600"),
         ("lower", "0.05", 1, "0.00393214"), ("lower", "0.025", 10, "3.24697278"),
         ("upper", "0.025", 10, "20.4831774"), ("upper", "0.05", 5, "11.0704977"),
         ("lower", "1e-300", 3000, None), ("lower", "1e-2500", 1, "underflow"),
         ("upper", "3.4e-4932", 1, None), ("lower", "3.4e-4932", 2, None),
         ("upper", "0.5", 2147483647, None), ("lower", "1e-4000", 2147483647, None),
         ("upper", "1e-300", 10000000, None)]


def quantile_rows(rng):
    rows = []
    for tail, p_text, df, known in NAMED:
        row, x = quantile_row("named", tail, p_text, df)
        if row is None or (known is not None and row[4] != known):
            sys.exit("named %s %s %d: %s" % (tail, p_text, df, row))
        rows.append(row)
    n = 0
    while n < N_RANDOM:
        tail = rng.choice(["upper", "lower"])
        df = draw_df(rng)
        row, x = quantile_row("random", tail, p_text_of(rng, draw_p(rng)), df)
        if row is not None:
            rows.append(row)
            n += 1
    n = 0
    while n < N_MIDPOINT_Q:
        tail = rng.choice(["upper", "lower"])
        df = draw_df(rng)
        p0 = draw_p(rng)
        delta = mpf(10) ** uniform_mpf(rng, -13, -10)
        above = rng.random() < 0.5
        x0 = solve(df, p0, tail == "upper")
        mp.dps = 50
        if x0 < SMALLEST * 2:
            continue
        e = decimal_exponent(x0)
        unit = mpf(10) ** (e - 8)
        fl = int(mp.floor(x0 / unit))
        m = (fl + mpf(1) / 2) * unit
        x_h = m * (1 + delta) if above else m * (1 - delta)
        P, Q = tails(df, x_h)
        mp.dps = 50
        p = Q if tail == "upper" else P
        if not (SMALLEST * 2 < p < 1 - mpf(10) ** -9):
            continue
        p_text = dec_text(p, 25)
        # How far x moves when p is replaced by what the program reads.
        moved = abs(ext(p_text) - p) / mp.exp(log_density(df, x_h)) / x_h
        if moved > delta / 4:
            continue
        want = general9(fl + 1 if above else fl, e + 1)
        row, x = quantile_row("midpoint", tail, p_text, df, want)
        rows.append(row)
        n += 1
    return rows


# ---------------------------------------------------------------- tail rows

def tail_row(kind, df, x_text, want=None, tail=None):
    x = ext(x_text) if Fraction(x_text) != 0 else mpf(0)
    P, Q = tails(df, x)
    mp.dps = 60
    for v in (P, Q):
        if v != 0 and SMALLEST / mpf("1.01") <= v <= SMALLEST * mpf("1.01"):
            return None
        if kind != "midpoint" and v >= SMALLEST and near_midpoint(v, mpf(10) ** -15):
            return None
    row = (kind, str(df), x_text, log_text(P), log_text(Q),
           label_or_small(P) if P != 0 else "0", label_or_small(Q))
    if want is not None:
        got = row[5] if tail == "lower" else row[6]
        if got != want:
            sys.exit("midpoint tail %s df=%d x=%s: label %s, expected %s"
                     % (tail, df, x_text, got, want))
    return row


def grid_texts(df):
    texts = ["0", "1e-4000", "1e-300", "1e-10"]
    for f in FRACTIONS:
        texts.append(dec_text(mpf(f) * df, 20) if f != "1" else str(df))
    mp.dps = 40
    sigma = mp.sqrt(2 * mpf(df))
    for k in (1, 2, 5):
        for v in (df - k * sigma, df + k * sigma):
            if v > 0:
                texts.append(dec_text(v, 20))
    # far out: Q about 1e-100, 1e-1000, 1e-4930 (x by the quantile solver), and beyond
    for lg in (-100, -1000, -4930):
        x = solve(df, mpf(10) ** lg, True)
        mp.dps = 30
        texts.append(dec_text(x, 20))
    texts += ["1e6", "1e300"]
    out = []
    for t in texts:
        if t not in out and (Fraction(t) > Fraction(df) * 10 ** -30 or Fraction(t) in (0,) or t.startswith("1e")):
            out.append(t)
    return out


def tail_rows(rng):
    rows = []
    for df in GRID_DF:
        for t in grid_texts(df):
            row = tail_row("grid", df, t)
            if row is not None:
                rows.append(row)
    n = 0
    while n < N_MIDPOINT_T:
        tail = rng.choice(["upper", "lower"])
        df = draw_df(rng)
        p0 = draw_p(rng)
        mp.dps = 50
        if p0 > mpf(1) / 2:
            p0 = 1 - p0
        x0 = solve(df, p0, tail == "upper")
        P, Q = tails(df, x0)
        mp.dps = 50
        v = Q if tail == "upper" else P
        if not (SMALLEST * 2 < v < 1 - mpf(10) ** -9):
            continue
        e = decimal_exponent(v)
        unit = mpf(10) ** (e - 8)
        fl = int(mp.floor(v / unit))
        m = (fl + mpf(1) / 2) * unit
        delta = mpf(10) ** uniform_mpf(rng, -13, -10)
        above = rng.random() < 0.5
        target = m * (1 + delta) if above else m * (1 - delta)
        x_h = solve(df, target, tail == "upper")
        mp.dps = 50
        x_text = dec_text(x_h, 25)
        # The tail moves by |d ln T / d ln x| times the relative rounding of x.
        T = Q if tail == "upper" else P
        sens = mp.exp(log_density(df, x_h) - mp.log(target)) * x_h
        if sens * abs(ext(x_text) / x_h - 1) > delta / 4:
            continue
        want = general9(fl + 1 if above else fl, e + 1)
        row = tail_row("midpoint", df, x_text, want, tail)
        if row is None:
            continue
        rows.append(row + (tail,))
        n += 1
    return rows


INTERVAL_DF = [1, 2, 5, 10, 100, 1000, 100000, 2147483647]


def interval_value(df, a, b):
    """P(a < X <= b) at 60 digits: the difference of the tails on one side of
    the median, or 1 minus both outer tails across it."""
    Pa, Qa = tails(df, a)
    Pb, Qb = tails(df, b)
    mp.dps = 60
    if Qa < mpf(1) / 2 and Qb < mpf(1) / 2:
        return Qa - Qb
    if Pa < mpf(1) / 2 and Pb < mpf(1) / 2:
        return Pb - Pa
    return 1 - Pa - Qb


def interval_rows(rng):
    """(a, b) pairs: across the middle, within each tail, far out in each, and
    narrow ones (b = a (1 + 1e-9), 1e-3) where both tails cancel."""
    rows = []
    for df in INTERVAL_DF:
        mp.dps = 40
        sigma = mp.sqrt(2 * mpf(df))
        pairs = [(df - sigma, df + 2 * sigma), (df + sigma, df + 3 * sigma),
                 (max(df - 3 * sigma, df / mpf(100)), df - sigma),
                 (df + 30 * sigma, df + 31 * sigma), (df / mpf(1000), df / mpf(100))]
        for lg in (-1000, -4930):
            x = solve(df, mpf(10) ** lg, True)
            pairs.append((x, x * 2))
        for _ in range(4):
            c = df * mp.exp(uniform_mpf(rng, -2, 1))
            pairs.append((c, c * (1 + mpf(10) ** -9)))
            pairs.append((c, c * (1 + mpf(10) ** -3)))
        pairs.append((mpf(0), mpf(df)))
        for a, b in pairs:
            mp.dps = 40
            if not (0 <= a < b):
                continue
            a_text = dec_text(a, 20) if a > 0 else "0"
            b_text = dec_text(b, 20)
            av = ext(a_text) if a > 0 else mpf(0)
            v = interval_value(df, av, ext(b_text))
            if SMALLEST / mpf("1.01") <= v <= SMALLEST * mpf("1.01"):
                continue
            if v >= SMALLEST and near_midpoint(v, mpf(10) ** -15):
                continue
            rows.append(("grid", str(df), a_text, b_text, label_or_small(v), sci(v)))
    return rows


def write(name, header, rows):
    with open(os.path.join(HERE, name), "w") as f:
        f.write("#" + "\t".join(header) + "\n")
        for r in rows:
            f.write("\t".join(r) + "\n")


def main():
    t0 = time.time()
    rng = random.Random(SEED)
    q_rows = quantile_rows(rng)
    t1 = time.time()
    print("engine_quantiles.tsv: %d rows (%.1f s)" % (len(q_rows), t1 - t0))
    t_rows = tail_rows(rng)
    t_rows = [r if len(r) == 8 else r + ("-",) for r in t_rows]
    print("engine_tails.tsv: %d rows (%.1f s)" % (len(t_rows), time.time() - t1))
    write("engine_quantiles.tsv", ["kind", "tail", "p_text", "df", "text", "value25"], q_rows)
    write("engine_tails.tsv", ["kind", "df", "x_text", "lnP", "lnQ", "P_text", "Q_text",
                               "side"], t_rows)
    t2 = time.time()
    i_rows = interval_rows(rng)
    print("engine_intervals.tsv: %d rows (%.1f s)" % (len(i_rows), time.time() - t2))
    write("engine_intervals.tsv", ["kind", "df", "a_text", "b_text", "text", "value25"], i_rows)
    for k in sorted(STATS["routes"]):
        print("  %s: %d" % (k, STATS["routes"][k]))
    print("largest relative difference between routes or precisions: %s"
          % mp.nstr(STATS["worst"], 3))
    print("%.1f s" % (time.time() - t0))


if __name__ == "__main__":
    main()
