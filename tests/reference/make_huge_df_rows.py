#!/usr/bin/python3
"""Answers at huge df (1e25 to 1e4000) by mpmath, in the columns of
cli_forms.tsv (group, options, numbers as typed, expected output):

    python3 tests/reference/make_huge_df_rows.py > tests/reference/huge_df_rows.tsv

Routes, none of them the program's:

- quantiles by the Cornish-Fisher expansion of the chi-square quantile in
  powers of nu^-1/2 (Abramowitz and Stegun 26.4.18),
      x = nu + z s + (2/3)(z^2 - 1) + (z^3 - 7z) / (9 s)
          - (6z^4 + 14z^2 - 32) / (405 nu) + (9z^5 + 256z^3 - 433z) / (4860 nu s),
  s = sqrt(2 nu), z the normal quantile (from ln p by Newton on
  ln(erfc(z / sqrt 2) / 2) far out). Its error after these terms is
  O(nu^-2); a row stands only where 10^3 (|z|^6 + 10^3) nu^-2 is below a
  millionth of a unit in the label's last digit. The truncation is checked here first
  at nu = 1e4 to 1e8 against the root of mpmath's gammainc;
- tails near the mean, x = nu + c sqrt(2 nu), by mpmath's quadrature of the
  density in s = (t - nu) / sqrt(2 nu), the density's logarithm at nu and
  its ratio (a - 1) log1p(s sqrt(2/nu)) - s sqrt(2 nu)/2 at a precision that
  covers their cancellation; checked first at nu = 1e6 against gammainc;
- far tails by ln f(x) plus the logarithm of the quadrature of
  f(x -+ u) / f(x) (below df/100 by the series of P), and the density by
  its formula, in logarithms.

Each value is computed at two precisions (40 and 60 digits beyond the
label and the cancellation); a row whose labels differ, or whose value
lies within a millionth of a unit in its last digit of a midpoint, is
left out. About ten minutes (the quadratures at df 1e300 and the
4000-digit ones at 1e4000).
"""

import sys

import mpmath
from mpmath import mp, mpf

sys.path.insert(0, __file__.rsplit("/", 1)[0])
from make_cli_forms_tables import label as forms_label, text  # noqa: E402

SMALLEST = mpf(2) ** -16382


def label(v, n):
    """The n-digit label of v (as make_cli_forms_tables.label), or None
    within a millionth of a unit in the last digit of a midpoint (its own
    test is relative to 10^n, which at 60 and more digits leaves out every
    row; the values here carry 40 digits beyond the label)."""
    lab = forms_label(v, n)
    if lab is not None or v == 0 or mpmath.isinf(v):
        return lab
    e = int(mpmath.floor(mpmath.log10(abs(v)))) + 1
    scaled = abs(v) * mpf(10) ** (n - e)
    if scaled >= mpf(10) ** n:
        e += 1
        scaled /= 10
    whole = int(mpmath.floor(scaled))
    frac = scaled - whole
    if abs(frac - mpf(0.5)) < mpf(10) ** -6:
        return None
    digits = whole + (1 if frac > 0.5 else 0)
    if digits == 10 ** n:
        digits //= 10
        e += 1
    return (v < 0, str(digits), e)


def normal_upper_quantile(log_p):
    """z with ln Q_normal(z) = log_p."""
    if log_p > -20:
        p = mpmath.exp(log_p)
        return mpmath.sqrt(2) * mpmath.erfinv(1 - 2 * p)
    z = mpmath.sqrt(-2 * log_p)
    for _ in range(100):
        g = mpmath.log(mpmath.erfc(z / mpmath.sqrt(2)) / 2) - log_p
        d = -mpmath.exp(-z * z / 2 - mpmath.log(mpmath.sqrt(2 * mpmath.pi)) -
                        mpmath.log(mpmath.erfc(z / mpmath.sqrt(2)) / 2))
        step = g / d
        z -= step
        if abs(step) < mpf(10) ** (-mp.dps + 5) * z:
            break
    return z


def cornish_fisher(log_p, nu, upper):
    """The quantile and a bound on the expansion's truncation."""
    if upper:
        z = normal_upper_quantile(log_p)
    else:
        z = -normal_upper_quantile(log_p)  # Phi(z) = p
    s = mpmath.sqrt(2 * nu)
    x = (nu + z * s + mpf(2) / 3 * (z ** 2 - 1) + (z ** 3 - 7 * z) / (9 * s)
         - (6 * z ** 4 + 14 * z ** 2 - 32) / (405 * nu)
         + (9 * z ** 5 + 256 * z ** 3 - 433 * z) / (4860 * nu * s))
    return x, 1000 * (abs(z) ** 6 + 1000) / nu ** 2


def log_density(x, nu):
    a = nu / 2
    return (a - 1) * mpmath.log(x / 2) - x / 2 - mpmath.loggamma(a) - mpmath.log(2)


def near_mean_tail(c, nu, upper):
    """ln T at x = nu + c sqrt(2 nu), by the quadrature in s."""
    a = nu / 2
    s2 = mpmath.sqrt(2 / nu)

    def ratio(s):
        return mpmath.exp((a - 1) * mpmath.log1p(s * s2) - s * mpmath.sqrt(2 * nu) / 2)

    if upper:
        pts = [c] + [c + d for d in (1, 3, 6, 10, 20, 40)] + [mpmath.inf]
    else:
        low = max(-mpmath.sqrt(nu / 2), mpf(-80))
        pts = [low] + [c - d for d in (40, 20, 10, 6, 3, 1) if c - d > low] + [c]
    integral = mpmath.quad(ratio, pts)
    return log_density(nu, nu) + mpmath.log(mpmath.sqrt(2 * nu) * integral)


def far_tail(x, nu, upper):
    """ln T far from the mean: ln f(x) + ln of the integral of f(x -+ u) / f(x)."""
    a = nu / 2
    if upper:
        kappa = mpf(1) / 2 - (a - 1) / x
        assert kappa > 0

        def g(v):
            u = v / kappa
            return mpmath.exp((a - 1) * mpmath.log1p(u / x) - u / 2)

        integral = mpmath.quad(g, [0, 1, 5, 20, 60, 200, mpmath.inf]) / kappa
    else:
        kappa = (a - 1) / x - mpf(1) / 2
        assert kappa > 0
        top = kappa * x

        def g(v):
            u = v / kappa
            return mpmath.exp((a - 1) * mpmath.log1p(-u / x) + u / 2)

        pts = [mpf(0)] + [p for p in (1, 5, 20, 60, 200) if p < top] + [min(top, mpf(400))]
        integral = mpmath.quad(g, pts) / kappa
    return log_density(x, nu) + mpmath.log(integral)


def exact_point(c, nu):
    """x = nu + round(c sqrt(2 nu)) as typed (an integer)."""
    return int(nu) + int(mpmath.nint(c * mpmath.sqrt(2 * nu)))


def sci(n):
    """An integer as a short decimal: 1e100 for 10^100."""
    s = str(n)
    stripped = s.rstrip("0")
    zeros = len(s) - len(stripped)
    return (stripped + "e" + str(zeros)) if zeros > 3 else s


def checks():
    """The routes against gammainc where it works."""
    mp.dps = 40
    for nu in (mpf(10) ** 4, mpf(10) ** 6, mpf(10) ** 8):
        for p in (mpf("0.05"), mpf("1e-10"), mpf("0.5")):
            x, bound = cornish_fisher(mpmath.log(p), nu, True)
            q = mpmath.gammainc(nu / 2, x / 2, mpmath.inf, regularized=True)
            # the quantile's error from the tail's: dx = -dQ / f
            err = abs(q - p) / mpmath.exp(log_density(x, nu))
            assert err < bound, (nu, p, err, bound)
            print("# Cornish-Fisher at df %s, p %s: error %.2e, bound %.2e"
                  % (mpmath.nstr(nu, 3), mpmath.nstr(p, 3), float(err), float(bound)),
                  file=sys.stderr)
    nu = mpf(10) ** 6
    for c in (-2, 0, mpf("0.5"), 3):
        x = exact_point(c, nu)
        c_exact = (x - nu) / mpmath.sqrt(2 * nu)
        for upper in (False, True):
            v = near_mean_tail(c_exact, nu, upper)
            w = mpmath.log(mpmath.gammainc(nu / 2, *((x / mpf(2), mpmath.inf) if upper
                                                     else (0, x / mpf(2))), regularized=True))
            assert abs(v - w) < mpf(10) ** -30 * abs(w), (c, upper, v, w)
    for x, upper in ((2 * nu, True), (nu / 2, False)):
        v = far_tail(x, nu, upper)
        w = mpmath.log(mpmath.gammainc(nu / 2, *((x / 2, mpmath.inf) if upper else (0, x / 2)),
                                       regularized=True))
        assert abs(v - w) < mpf(10) ** -30 * abs(w), (x, upper, v, w)


def value(kind, nums, n, cancel):
    """The exact answer (a list) and the truncation bound of the route."""
    xs = [mpf(t) for t in nums]
    nu = xs[-1]
    if kind in ("quantile", "lower", "log_quantile", "log_lower"):
        log_p = xs[0] if kind.startswith("log") else mpmath.log(xs[0])
        x, bound = cornish_fisher(log_p, nu, kind in ("quantile", "log_quantile"))
        return [x], bound
    if kind == "two-sided":
        half = mpmath.log(xs[0] / 2)
        lo, b1 = cornish_fisher(half, nu, False)
        hi, b2 = cornish_fisher(half, nu, True)
        return [lo, hi], max(b1, b2)
    if kind in ("upper-tail", "lower-tail"):
        upper = kind == "upper-tail"
        c = (xs[0] - nu) / mpmath.sqrt(2 * nu)
        if abs(c) < 40:
            return [near_mean_tail(c, nu, upper)], 0
        if xs[0] < nu / 100:
            # Far below the mean: P by its series of positive terms (DLMF
            # 8.7.1), y^a e^-y / Gamma(a + 1) sum y^k / ((a+1)...(a+k)), the
            # ratio of its terms below 1/100: 40 terms leave 10^-80.
            a, y = nu / 2, xs[0] / 2
            term, total = mpf(1), mpf(1)
            for k in range(1, 60):
                term *= y / (a + k)
                total += term
            log_p = a * mpmath.log(y) - y - mpmath.loggamma(a + 1) + mpmath.log(total)
            return [mpmath.log(-mpmath.expm1(log_p)) if upper else log_p], 0
        # Far out: the tail beyond x, or 1 minus it.
        beyond = c > 0
        v = far_tail(xs[0], nu, beyond)
        return [v if upper == beyond else mpmath.log(-mpmath.expm1(v))], 0
    if kind == "density":
        return [log_density(xs[0], nu)], 0
    raise ValueError(kind)


FORMS = {"quantile": ([], False, False), "lower": (["--lower"], False, False),
         "log_quantile": (["--log-p"], False, False), "log_lower": (["--lower", "--log-p"], False, False),
         "two-sided": (["--two-sided"], False, False),
         "upper-tail": (["--upper-tail"], True, False), "lower-tail": (["--lower-tail"], True, False),
         "density": (["--density"], True, False)}


def row(kind, nums, n=9, log_result=False):
    try:
        print("# %s %s %d%s" % (kind, " ".join(nums), n, " log" if log_result else ""),
              file=sys.stderr, flush=True)
        return make_row(kind, nums, n, log_result)
    except Exception as e:
        print("# failed: %s %s %d %s: %s" % (kind, nums, n, log_result, e), file=sys.stderr)
        raise


def make_row(kind, nums, n, log_result):
    options, is_log_value, _ = FORMS[kind]
    nu = mpf(nums[-1])
    # the digits the logarithms' terms (a ln a) cancel
    cancel = int(mpmath.log10(nu)) + 10
    labels = []
    for extra in (40, 60):
        mp.dps = n + extra + cancel
        values, bound = value(kind, nums, n, cancel)
        if is_log_value and not log_result:
            if max(values) < mpmath.log(SMALLEST):
                labels.append(["too_small"])
                continue
            values = [mpmath.exp(v) for v in values]
        for v in values:
            # a truncation bound a millionth of a unit in the last digit at most
            scale = mpf(10) ** (int(mpmath.floor(mpmath.log10(abs(v)))) + 1 - n) if v else 1
            if bound > scale * mpf(10) ** -6:
                return None
        labels.append([label(v, n) for v in values])
    if labels[0] != labels[1] or None in labels[0]:
        return None
    if labels[0] == ["too_small"]:
        expected = {"upper-tail": "upper_too_small", "lower-tail": "lower_too_small",
                    "density": "density_too_small"}[kind]
    else:
        expected = " ".join(text(lab, n) for lab in labels[0])
    opts = options + (["--digits", str(n)] if n != 9 else []) + (["--log"] if log_result else [])
    return "\t".join(["huge_df", " ".join(opts), " ".join(nums), expected])


def main():
    checks()
    rows = []
    dfs = ["1e25", "1e40", "1e100", "1e300", "1e1000", "1e4000"]
    for df in dfs:
        for p in ("0.05", "1e-10", "0.999"):
            rows.append(row("quantile", [p, df]))
            rows.append(row("lower", [p, df]))
    rows += [row("quantile", ["0.05", "1e40"], 30), row("lower", ["0.05", "1e40"], 30),
             row("quantile", ["0.5", "1e40"], 30), row("quantile", ["1e-10", "1e40"], 30),
             row("quantile", ["0.05", "1e100"], 60), row("quantile", ["0.05", "1e100"], 100),
             row("lower", ["1e-300", "1e100"], 100), row("quantile", ["0.05", "1e300"], 100),
             row("quantile", ["0.05", "1e25"], 20),
             row("log_quantile", ["-1e6", "1e100"]), row("log_lower", ["-1e6", "1e100"]),
             row("log_quantile", ["-1e6", "1e100"], 60), row("log_quantile", ["-20000", "1e4000"], 30),
             row("two-sided", ["0.05", "1e100"]), row("two-sided", ["0.01", "1e40"], 30)]
    # Tails near the mean, x = df + c sqrt(2 df) typed as an integer.
    for df in ("1e25", "1e40", "1e100", "1e300"):
        nu = mpf(df)
        # (the quadrature at df 1e300 takes some 10 s a row: three of them)
        for c in ((-3, -1, 0, mpf("0.5"), 2, 5) if nu < 1e200 else (-1, 0, 2)):
            mp.dps = 2 * int(mpmath.log10(nu)) + 60
            x = sci(exact_point(c, nu))
            for kind in ("upper-tail", "lower-tail"):
                rows.append(row(kind, [x, df]))
    mp.dps = 200
    x40 = sci(exact_point(mpf("1.5"), mpf("1e40")))
    rows += [row("upper-tail", [x40, "1e40"], 30), row("lower-tail", [x40, "1e40"], 30),
             row("upper-tail", [x40, "1e40"], 30, True)]
    # Far tails and densities, in logarithms and below the range.
    rows += [row("upper-tail", ["2e100", "1e100"], 9, True), row("upper-tail", ["2e100", "1e100"]),
             row("lower-tail", ["5e99", "1e100"], 9, True), row("lower-tail", ["5e99", "1e100"]),
             row("upper-tail", ["3e300", "1e300"], 30, True),
             row("lower-tail", ["1e299", "1e300"], 9, True),
             row("upper-tail", ["1.0000000001e100", "1e100"], 9, True),
             row("lower-tail", ["3", "1e100"]), row("upper-tail", ["3", "1e100"]),
             row("upper-tail", ["3", "1e1000"]), row("lower-tail", ["3", "1e1000"], 9, True),
             row("density", ["3", "1e100"]), row("density", ["3", "1e100"], 9, True),
             row("density", ["1e100", "1e100"]), row("density", ["1e100", "1e100"], 30),
             row("density", ["1e4000", "1e4000"]), row("density", ["1e4000", "1e4000"], 9, True),
             row("density", ["2e40", "1e40"], 9, True), row("density", ["2e40", "1e40"]),
             row("density", ["1.00000000000000000001e40", "1e40"], 30)]
    print("# group\toptions\tnumbers\texpected (mpmath; make_huge_df_rows.py)")
    kept = [r for r in rows if r]
    for r in kept:
        print(r)
    print("# %d rows of %d" % (len(kept), len(rows)), file=sys.stderr)


if __name__ == "__main__":
    main()
