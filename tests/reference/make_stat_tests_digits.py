"""Exact references for the tests from counts at more than nine digits
(--digits): with mpmath at 200 digits, from the exact fractions of the
counts, the correctly rounded labels of X^2, its p-value, G, its p-value,
Cramer's V, the first and the last cell's contribution and adjusted
residual (independence); X^2, p, G, w = sqrt(X^2 / N) and the residuals
(goodness of fit); the statistic, the two-sided p-value and the ends of the
confidence intervals for sigma^2 and sigma (the variance test, quantiles
by mpmath's root finder on the regularized incomplete gamma function).
Run once:
  python3 tests/reference/make_stat_tests_digits.py > tests/reference/stat_tests_digits.tsv
One label a line: kind, name, digits, input, field, "digits exponent"
(the value 0.d1...dN x 10^exponent, "-" before the digits if negative)."""
import os
import sys
from fractions import Fraction

import mpmath

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from stat_tests_counts import margins  # noqa: E402

mpmath.mp.dps = 200


def label(v, n):
    v = mpmath.mpf(v)
    if v == 0:
        return "0 0"
    sign = "-" if v < 0 else ""
    v = abs(v)
    e = int(mpmath.floor(mpmath.log10(v))) + 1
    r = int(mpmath.floor(v / mpmath.mpf(10) ** (e - n) + mpmath.mpf(1) / 2))
    if r >= 10**n:
        r //= 10
        e += 1
    if r < 10 ** (n - 1):
        r *= 10
        e -= 1
    return f"{sign}{r} {e}"


def mp(q):
    return mpmath.mpf(q.numerator) / q.denominator


def upper(x, df):
    return mpmath.gammainc(mpmath.mpf(df) / 2, mp(x) / 2 if isinstance(x, Fraction) else x / 2,
                           mpmath.inf, regularized=True)


def lower(x, df):
    return mpmath.gammainc(mpmath.mpf(df) / 2, 0, mp(x) / 2, regularized=True)


def quantile(p, df, upper_tail):
    """The x with P(X > x) = p (upper_tail) or P(X <= x) = p, by bisection
    then Newton's steps on the regularized incomplete gamma function."""
    p = mp(p)
    k = mpmath.mpf(df) / 2
    f = (lambda x: mpmath.gammainc(k, x / 2, mpmath.inf, regularized=True) - p) if upper_tail \
        else (lambda x: mpmath.gammainc(k, 0, x / 2, regularized=True) - p)
    lo, hi = mpmath.mpf(0), mpmath.mpf(df) + 100
    while (f(hi) > 0) == upper_tail:
        hi *= 2
    for _ in range(60):
        mid = (lo + hi) / 2
        if (f(mid) > 0) == upper_tail:
            lo = mid
        else:
            hi = mid
    return mpmath.findroot(f, (lo + hi) / 2, tol=mpmath.mpf(10) ** -190)


def out(kind, name, n, inp, field, value):
    print("\t".join([kind, name, str(n), inp, field, label(value, n)]))


def independence(name, rows, cols, counts, n):
    o, R, C, N = margins(rows, cols, counts)
    x2 = Fraction(0)
    g = mpmath.mpf(0)
    contrib, resid = [], []
    for i in range(rows):
        for j in range(cols):
            e = Fraction(R[i] * C[j], N)
            c = (o[i][j] - e) ** 2 / e
            x2 += c
            contrib.append(c)
            var = e * (1 - Fraction(R[i], N)) * (1 - Fraction(C[j], N))
            resid.append(mpmath.sign(mp(o[i][j] - e)) * mpmath.sqrt(mp((o[i][j] - e) ** 2 / var)))
            if o[i][j] > 0:
                g += o[i][j] * mpmath.log(mpmath.mpf(o[i][j]) * N / (R[i] * C[j]))
    g *= 2
    df = (rows - 1) * (cols - 1)
    inp = f"{rows}x{cols}:" + ",".join(map(str, counts))
    for field, value in [("x2", mp(x2)), ("p_value", upper(x2, df)), ("g", g),
                         ("g_p", upper(g, df)),
                         ("v", mpmath.sqrt(mp(x2) / (N * (min(rows, cols) - 1)))),
                         ("contribution_first", mp(contrib[0])), ("contribution_last", mp(contrib[-1])),
                         ("residual_first", resid[0]), ("residual_last", resid[-1])]:
        out("independence", name, n, inp, field, value)


def fit(name, observed, n):
    N = sum(observed)
    k = len(observed)
    e = Fraction(N, k)
    x2 = sum((Fraction(v) - e) ** 2 / e for v in observed)
    g = 2 * sum(v * mpmath.log(mpmath.mpf(v) / mp(e)) for v in observed if v > 0)
    inp = ",".join(map(str, observed))
    r0 = (observed[0] - e)
    for field, value in [("x2", mp(x2)), ("p_value", upper(x2, k - 1)), ("g", g),
                         ("g_p", upper(g, k - 1)), ("w", mpmath.sqrt(mp(x2) / N)),
                         ("residual_first", mp(r0) / mpmath.sqrt(mp(e)))]:
        out("fit", name, n, inp, field, value)


def variance(name, n_obs, s2, sigma2, alpha, n):
    inp = f"{n_obs},{s2},{sigma2},{alpha}"
    s2, sigma2, alpha = Fraction(s2), Fraction(sigma2), Fraction(alpha)
    df = n_obs - 1
    ss = df * s2
    stat = ss / sigma2
    pu, pl = upper(stat, df), lower(stat, df)
    lo = mp(ss) / quantile(alpha / 2, df, True)
    hi = mp(ss) / quantile(alpha / 2, df, False)
    lo1 = mp(ss) / quantile(alpha, df, True)
    hi1 = mp(ss) / quantile(alpha, df, False)
    for field, value in [("statistic", mp(stat)), ("p_two_sided", min(1, 2 * min(pu, pl))),
                         ("ci_variance_lower", lo), ("ci_variance_upper", hi),
                         ("ci_sd_lower", mpmath.sqrt(lo)), ("ci_sd_upper", mpmath.sqrt(hi)),
                         ("variance_lower_bound", lo1), ("variance_upper_bound", hi1)]:
        out("variance", name, n, inp, field, value)


print("kind\tname\tdigits\tinput\tfield\tlabel")
for n in (9, 17, 30):
    independence("t2x3", 2, 3, [12, 5, 7, 9, 15, 4], n)
    independence("small2x2", 2, 2, [2, 7, 8, 1], n)
    independence("huge2x2", 2, 2, [250000000000003, 249999999999999, 250000000000001,
                                   249999999999997], n)
    independence("t3x4", 3, 4, [20, 15, 30, 35, 25, 25, 20, 30, 10, 40, 25, 25], n)
    fit("die", [18, 22, 16, 14, 12, 18], n)
    variance("v20", 20, "2.5", "1.6", "0.05", n)
    variance("v5", 5, "0.3", "1", "0.1", n)
    variance("v1000", 1000, "1.1", "1", "0.01", n)
