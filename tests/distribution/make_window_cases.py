#!/usr/bin/env python3
"""Reference values for the distribution window's tests, from mpmath.

Writes window_cases.tsv beside this script: for each (p, df), the upper
critical value x with P(X > x) = p, as a 25-digit value and as the window
shows it (9 significant digits, fixed notation from 0.0001 to 1e9).

window_answers.tsv beside it: answers the window gives for typed inputs
(any number of digits, real df, ln P both ways, the distribution's facts),
and rows whose exact answer lies a relative 1e-20 to 1e-13 from a 9-digit
rounding midpoint (quantiles from p typed to 40 digits, tails at x typed to
40 digits), each with the label the window must show. Columns: name, form
(upper_quantile, lower_quantile, upper_tail, lower_tail, upper_quantile_lnp,
upper_tail_ln, density, facts), df, input, digits, label, distance (signed,
relative, of the exact value from the nearest midpoint; - where none).

Run once: python3 tests/distribution/make_window_cases.py (seeded)
"""
import random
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


def Q(x, k):
    return mp.gammainc(mp.mpf(k) / 2, mp.mpf(x) / 2, mp.inf, regularized=True)


def P(x, k):
    return mp.gammainc(mp.mpf(k) / 2, 0, mp.mpf(x) / 2, regularized=True)


def lnQ(x, k):
    return mp.log(Q(x, k))


def density(x, k):
    k = mp.mpf(k)
    x = mp.mpf(x)
    return mp.exp((k / 2 - 1) * mp.log(x) - x / 2 - (k / 2) * mp.log(2) - mp.loggamma(k / 2))


def root(f, target, x0):
    """The x > 0 with f(x) = target, f monotone: a bracket by doubling and
    halving from x0, then bisection (geometric while the bracket is wide)
    to 52 digits; checked after."""
    g = lambda t: f(t) - target
    lo = hi = mp.mpf(x0)
    while (g(lo) > 0) == (g(hi) > 0):
        lo /= 2
        hi *= 2
    positive_low = g(lo) > 0
    tol = mp.mpf(10) ** (-mp.mp.dps + 8)
    while hi - lo > lo * tol:
        mid = mp.sqrt(lo * hi) if hi > 2 * lo else (lo + hi) / 2
        if (g(mid) > 0) == positive_low:
            lo = mid
        else:
            hi = mid
    x = (lo + hi) / 2
    assert abs(g(x)) <= max(abs(target), 1) * mp.mpf(10) ** (-40)
    return x


def digits_of(v, n):
    """(digit string of n digits, exponent e) with v = 0.DIGITS x 10^e, nearest."""
    v = mp.mpf(v)
    neg = v < 0
    v = abs(v)
    e = int(mp.floor(mp.log10(v))) + 1
    d = int(mp.nint(v * mp.mpf(10) ** (n - e)))
    if d >= 10 ** n:
        d //= 10
        e += 1
    return neg, str(d), e


def text(v, n):
    """The program's layout: fixed for 1e-4 <= |v| < 10^n, else d.ddd...E-n."""
    if v == 0:
        return "0"
    neg, d, e = digits_of(v, n)
    sign = "-" if neg else ""
    if -3 <= e <= n:
        if e <= 0:
            s = "0." + "0" * (-e) + d
        else:
            s = d[:e] + ("." + d[e:] if e < n else "")
        if "." in s:
            s = s.rstrip("0").rstrip(".")
        return sign + s
    m = d[0] + ("." + d[1:]).rstrip("0")
    m = m.rstrip(".")
    return sign + m + "E" + str(e - 1)


def midpoint_distance(v, n=9):
    """Signed relative distance of v from the nearest n-digit midpoint."""
    v = mp.mpf(v)
    e = int(mp.floor(mp.log10(v))) + 1
    unit = mp.mpf(10) ** (e - n)
    m = (mp.floor(v / unit - mp.mpf(1) / 2) + mp.mpf(1) / 2) * unit
    if abs(v - m - unit) < abs(v - m):
        m += unit
    return (v - m) / m


def near_rows(rng):
    """Quantiles and tails a relative 1e-20 to 1e-13 from a midpoint."""
    rows = []
    for i in range(24):
        k = rng.choice([1, 2, 3, 7, 10, 30, 100, 1000, 2.5, 0.5])
        upper = i % 2 == 0
        p0 = mp.mpf(10) ** rng.uniform(-12, -0.4) if i % 3 else mp.mpf(rng.uniform(0.05, 0.95))
        f = (lambda t: Q(t, k)) if upper else (lambda t: P(t, k))
        x0 = root(lambda t: mp.log(f(t)), mp.log(p0), k + 1 if upper else max(k / 10, 0.05))
        neg, d, e = digits_of(x0, 9)
        unit = mp.mpf(10) ** (e - 9)
        m = (int(d) + mp.mpf(1) / 2) * unit
        delta = mp.mpf(10) ** rng.uniform(-20, -13) * rng.choice([-1, 1])
        p_text = mp.nstr(f(m * (1 + delta)), 40, min_fixed=-5, max_fixed=1)
        x = root(lambda t: mp.log(f(t)), mp.log(mp.mpf(p_text)), m)
        rows.append(("near_quantile", "upper_quantile" if upper else "lower_quantile", k, p_text,
                     9, text(x, 9), mp.nstr(midpoint_distance(x), 3)))
    for i in range(24):
        k = rng.choice([1, 2, 3, 7, 10, 30, 100, 1000, 2.5, 0.5])
        upper = i % 2 == 0
        f = (lambda t: Q(t, k)) if upper else (lambda t: P(t, k))
        p0 = mp.mpf(10) ** rng.uniform(-30, -0.4)
        neg, d, e = digits_of(p0, 9)
        unit = mp.mpf(10) ** (e - 9)
        m = (int(d) + mp.mpf(1) / 2) * unit
        delta = mp.mpf(10) ** rng.uniform(-20, -13) * rng.choice([-1, 1])
        x0 = root(lambda t: mp.log(f(t)), mp.log(m * (1 + delta)), k + 1 if upper else max(k / 10, 0.05))
        x_text = mp.nstr(x0, 40, min_fixed=-5, max_fixed=12)
        v = f(mp.mpf(x_text))
        rows.append(("near_tail", "upper_tail" if upper else "lower_tail", k, x_text, 9, text(v, 9),
                     mp.nstr(midpoint_distance(v), 3)))
    return rows


def answer_rows():
    rows = []
    def add(name, form, k, x, n, v):
        rows.append((name, form, k, x, n, text(v, n), "-"))
    half = mp.mpf(1) / 2
    for n in (9, 30):
        add("digits", "upper_quantile", 5, "0.05", n, root(lambda t: Q(t, 5), mp.mpf("0.05"), 11))
        add("digits", "lower_quantile", 10, "0.05", n, root(lambda t: P(t, 10), mp.mpf("0.05"), 4))
        add("digits", "upper_tail", 5, "12", n, Q(12, 5))
        add("digits", "lower_tail", 5, "2", n, P(2, 5))
    for k in ("2.5", "0.001"):
        kk = mp.mpf(k)
        add("real_df", "upper_tail", k, "3", 9, Q(3, kk))
        add("real_df", "lower_tail", k, "0.5", 9, P(mp.mpf("0.5"), kk))
        x = root(lambda t: mp.log(Q(t, kk)), mp.log(mp.mpf("0.05")), 6 if k == "2.5" else 0.001)
        add("real_df", "upper_quantile", k, "0.05", 9, x)
    add("real_df", "upper_quantile", "2.5", "0.05", 30,
        root(lambda t: Q(t, mp.mpf("2.5")), mp.mpf("0.05"), 6))
    # ln P both ways, and a probability below the extended range.
    add("log", "upper_tail_ln", 5, "12", 9, lnQ(12, 5))
    add("log", "upper_tail_ln", 5, "100000", 9, lnQ(100000, 5))
    add("log", "upper_tail_ln", 10, "200", 30, lnQ(200, 10))
    add("log", "upper_quantile_lnp", 100, "-20000", 9, root(lambda t: lnQ(t, 100), -20000, 40000))
    add("log", "upper_quantile_lnp", 5, "-3", 9, root(lambda t: lnQ(t, 5), -3, 11))
    # The facts: median, standard deviation, skewness, density at x.
    for k in ("2.5", "10"):
        kk = mp.mpf(k)
        for n in (9, 30):
            add("facts", "median", k, "-", n, root(lambda t: Q(t, kk), half, kk))
            add("facts", "deviation", k, "-", n, mp.sqrt(2 * kk))
            add("facts", "skewness", k, "-", n, mp.sqrt(8 / kk))
            add("facts", "density", k, "3", n, density(3, kk))
    return rows


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "window_cases.tsv")
    with open(out, "w") as f:
        f.write("#p_text\tdf\tupper_label\tupper_value25\n")
        for p_text, df in CASES:
            x = upper_quantile(mp.mpf(p_text), df)
            f.write(f"{p_text}\t{df}\t{label(x)}\t{mp.nstr(x, 25)}\n")
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "window_answers.tsv")
    rng = random.Random(20240611)
    with open(out, "w") as f:
        f.write("#name\tform\tdf\tinput\tdigits\tlabel\tdistance\n")
        for row in answer_rows() + near_rows(rng):
            f.write("\t".join(str(c) for c in row) + "\n")


if __name__ == "__main__":
    main()
