#!/usr/bin/python3
"""The command line's forms beyond 9 digits and whole df, by mpmath:

    python3 tests/reference/make_cli_forms_tables.py > tests/reference/cli_forms.tsv

Columns: group, options (the command line's, before the numbers), the
numbers as typed (a --batch line), the expected output (two labels of the
two-sided pair separated by a space). Groups:

    digits    30- and 50-digit answers of every form (and 1 and 100 digits)
              at whole and real df; the exact answer is for the decimal as
              typed (0.05 itself, not its nearest extended value)
    real_df   9-digit quantiles, tails and densities for df 0.001 to 3.7e6:
              0.001 to 0.1 (quantiles far out or near 0, P(X <= x) near 1),
              0.5 to 100 (the series and the continued fraction), 1e3 to
              3.7e6 (Temme's expansion; mpmath's Q takes minutes near the
              mean beyond df 1e7, so larger df are left to the command
              line's round trips); and rows whose exact answer lies
              1e-16 to 1e-12 (relative) from a 9-digit rounding midpoint,
              the typed inputs of 30 digits so that they are exact decimals
    log_forms ln P of both tails, of intervals and ln f far below the
              extended range (to about -10^6), and quantiles of ln p (to
              -10^6), both tails

Every value is computed at N + 25 digits and again at N + 40 (at least 50
and 65) for N-digit labels; a row whose label
differs between the two, or whose value lies within 1e-60 (relative) of a
midpoint, is left out. P(X <= x) below the mean comes from the positive
series of the lower incomplete gamma function (DLMF 8.7.1 with 8.2.7),
elsewhere from mpmath's gammainc for Q; quantiles from a bracketed root of
the tail's logarithm. Deterministic: no random numbers.
"""

import sys

import mpmath
from mpmath import mp, mpf
from mpmath.libmp.libhyper import NoConvergence


# The smallest normal extended number, 2^-16382.
SMALLEST = mpf(2) ** -16382


def lower_log_series(a, y):
    """ln P(a, y) = a ln y - y - ln Gamma(a + 1) + ln sum_k y^k / ((a+1)...(a+k))."""
    term = mpf(1)
    total = mpf(1)
    k = 0
    while True:
        k += 1
        term = term * y / (a + k)
        total += term
        ratio = y / (a + k + 1)
        if ratio < 1 and term * ratio / (1 - ratio) < mpf(2) ** (-mp.prec - 8) * total:
            return a * mpmath.log(y) - y - mpmath.loggamma(a + 1) + mpmath.log(total)


def log_tail(x, df, upper):
    """ln P(X > x) (upper) or ln P(X <= x) of the chi-square law."""
    a, y = mpf(df) / 2, mpf(x) / 2
    if y == 0:
        return mpf(0) if upper else mpf("-inf")
    if y < a:
        lp = lower_log_series(a, y)
        return mpmath.log(-mpmath.expm1(lp)) if upper else lp
    q = mpmath.gammainc(a, y, mpmath.inf, regularized=True)
    return mpmath.log(q) if upper else mpmath.log1p(-q)


def log_density(x, df):
    a, y = mpf(df) / 2, mpf(x) / 2
    return (a - 1) * mpmath.log(y) - y - mpmath.loggamma(a) - mpmath.log(2)


def log_interval(a, b, df):
    """ln P(a < X <= b): the difference of the smaller tails."""
    if mpf(a) >= mpf(df):
        qa, qb = log_tail(a, df, True), log_tail(b, df, True)
        return qa + mpmath.log(-mpmath.expm1(qb - qa))
    pa, pb = log_tail(a, df, False), log_tail(b, df, False)
    return pb + mpmath.log(-mpmath.expm1(pa - pb))


def quantile(target, df, upper):
    """The x with ln T(x) = target, T the tail on `upper`'s side, as a root
    in ln x bracketed by doubling and found by the Illinois method."""
    def g(t):
        return log_tail(mpmath.exp(t), df, upper) - target

    # Around ln df, the offsets doubled: far from df mpmath's Q is slow.
    center = mpmath.log(df)
    sign = -1 if upper else 1  # g rises with t for the lower tail
    step = mpf(1) / 4
    while sign * g(center - step) > 0:
        step *= 2
    lo = center - step
    step = mpf(1) / 4
    while sign * g(center + step) < 0:
        step *= 2
    hi = center + step
    for _ in range(10):
        mid = (lo + hi) / 2
        if sign * g(mid) < 0:
            lo = mid
        else:
            hi = mid
    # The Illinois method: regula falsi with the retained end's value halved,
    # always bracketed.
    glo, ghi = g(lo), g(hi)
    side = 0
    tol = mpf(10) ** (-mp.dps + 8) * max(1, abs(lo))
    while hi - lo > tol:
        t = hi - ghi * (hi - lo) / (ghi - glo)
        if not lo < t < hi:
            t = (lo + hi) / 2
        gt = g(t)
        if gt == 0:
            return mpmath.exp(t)
        if (gt < 0) == (glo < 0):
            lo, glo = t, gt
            if side == -1:
                ghi /= 2
            side = -1
        else:
            hi, ghi = t, gt
            if side == 1:
                glo /= 2
            side = 1
    t = (lo + hi) / 2
    return mpmath.exp(t)


def label(v, n):
    """(negative, digits, exponent) of the n-digit decimal nearest to v, or
    None within 1e-60 of a midpoint; v = 0.DIGITS x 10^exponent."""
    if v == 0:
        return "0"
    if mpmath.isinf(v):
        return "-inf" if v < 0 else "inf"
    neg = v < 0
    v = abs(v)
    e = int(mpmath.floor(mpmath.log10(v))) + 1
    scaled = v * mpf(10) ** (n - e)
    if scaled >= mpf(10) ** n:
        e += 1
        scaled /= 10
    whole = int(mpmath.floor(scaled))
    frac = scaled - whole
    if abs(frac - mpf(0.5)) < mpf(10) ** -60 * scaled:
        return None
    digits = whole + (1 if frac > 0.5 else 0)
    if digits == 10 ** n:
        digits //= 10
        e += 1
    return (neg, str(digits), e)


def text(lab, n):
    """The result format with n digits: trailing zeros dropped, fixed for
    0.0001 <= |v| < 10^n, else d.ddd...E-n."""
    if lab in ("0",):
        return "0"
    if lab == "inf":
        return "∞"
    if lab == "-inf":
        return "-∞"
    neg, d, e = lab
    d = d.rstrip("0") or "0"
    sign = "-" if neg else ""
    if -3 <= e <= n:
        if e > 0:
            whole, frac = d[:e].ljust(e, "0"), d[e:]
            return sign + whole + ("." + frac if frac else "")
        return sign + "0." + "0" * (-e) + d
    mant = d[0] + ("." + d[1:] if len(d) > 1 else "")
    return "%s%sE%d" % (sign, mant, e - 1)


def answer(form, nums, n, log_result, log_p):
    """The exact answer for the numbers as typed, or None."""
    xs = [mpf(s) for s in nums]
    df = xs[-1]
    if form in ("value", "lower"):
        target = xs[0] if log_p else mpmath.log(xs[0])
        return [quantile(target, df, form == "value")]
    if form == "two-sided":
        half = mpmath.log(xs[0] / 2)
        return [quantile(half, df, False), quantile(half, df, True)]
    if form in ("upper-tail", "lower-tail"):
        v = log_tail(xs[0], df, form == "upper-tail")
    elif form == "interval":
        v = log_interval(xs[0], xs[1], df)
    else:
        if xs[0] == 0:
            limit = mpf("inf") if df < 2 else (mpf(0.5) if df == 2 else mpf(0))
            return [(mpmath.log(limit) if limit != 0 else mpf("-inf")) if log_result else limit]
        v = log_density(xs[0], df)
    return [v if log_result else mpmath.exp(v)]


def row(group, form, nums, n=9, log_result=False, log_p=False):
    labels = []
    for dps in (max(50, n + 25), max(65, n + 40)):
        mp.dps = dps
        values = answer(form, nums, n, log_result, log_p)
        labels.append([label(v, n) for v in values])
    mp.dps = 80
    if labels[0] != labels[1] or None in labels[0]:
        return None
    options = ([] if form == "value" else ["--" + form]) + (["--digits", str(n)] if n != 9 else [])
    # Beyond the extended range (below its smallest normal number): the
    # program's error, named by the kind of answer.
    small = [v for v in values if v != 0 and not mpmath.isinf(v)
             and abs(v) < SMALLEST and not log_result]
    if small:
        kind = {"value": "underflow", "lower": "underflow", "two-sided": "underflow",
                "upper-tail": "upper_too_small", "lower-tail": "lower_too_small",
                "interval": "interval_too_small"}.get(form)
        if kind is None:
            return None
        labels[0] = [kind]
    options += (["--log"] if log_result else []) + (["--log-p"] if log_p else [])
    return "\t".join([group, " ".join(options), " ".join(nums),
                      " ".join(lab if isinstance(lab, str) and "_" in lab or lab == "underflow"
                               else text(lab, n) for lab in labels[0])])


def near_midpoint_tail(df, x0, upper, delta):
    """A typed x (30 digits) whose 9-digit tail lies a relative `delta`
    beside the midpoint nearest to the tail at x0."""
    mp.dps = 80
    t = mpmath.exp(log_tail(mpf(x0), df, upper))
    e = int(mpmath.floor(mpmath.log10(t))) + 1
    m = (mpmath.floor(t * mpf(10) ** (9 - e)) + mpf(0.5)) * mpf(10) ** (e - 9)
    x = quantile(mpmath.log(m * (1 + delta)), df, upper)
    return mpmath.nstr(x, 30, strip_zeros=False, min_fixed=-5, max_fixed=30)


def near_midpoint_quantile(df, p0, upper, delta):
    """A typed p (30 digits) whose 9-digit quantile lies a relative `delta`
    beside the midpoint nearest to the quantile of p0."""
    mp.dps = 80
    x = quantile(mpmath.log(mpf(p0)), df, upper)
    e = int(mpmath.floor(mpmath.log10(x))) + 1
    m = (mpmath.floor(x * mpf(10) ** (9 - e)) + mpf(0.5)) * mpf(10) ** (e - 9)
    p = mpmath.exp(log_tail(m * (1 + delta), df, upper))
    return mpmath.nstr(p, 30, strip_zeros=False, min_fixed=-5, max_fixed=30)


def main():
    out = []

    def add(*args, **kw):
        sys.stderr.write("%s %s\n" % (args[1], " ".join(args[2])))
        try:
            r = row(*args, **kw)
        except NoConvergence:  # mpmath's Q gave up: no row
            sys.stderr.write("  left out: mpmath did not converge\n")
            return
        if r is not None:
            out.append(r)

    # More digits than 9, every form, whole and real df.
    for n in (30, 50):
        for p, df in (("0.05", "1"), ("0.05", "10"), ("0.01", "2.5"), ("1e-100", "7"),
                      ("0.999", "0.5"), ("0.5", "1000000")):
            add("digits", "value", [p, df], n)
            add("digits", "lower", [p, df], n)
        for a, df in (("0.05", "10"), ("0.001", "3.5")):
            add("digits", "two-sided", [a, df], n)
        for x, df in (("3.84145882", "1"), ("12", "5"), ("0.5", "0.1"), ("150", "33.3")):
            add("digits", "upper-tail", [x, df], n)
            add("digits", "lower-tail", [x, df], n)
            add("digits", "density", [x, df], n)
        add("digits", "interval", ["1", "5", "3"], n)
        add("digits", "interval", ["2.5", "2.6", "4.5"], n)
    for n in (1, 2, 100):
        add("digits", "value", ["0.05", "1"], n)
        add("digits", "upper-tail", ["2", "3"], n)

    # Real df, 9 digits.
    dfs = ["0.001", "0.01", "0.1", "0.5", "1.5", "2.5", "7.3", "33.3", "1000.5", "12345.678",
           "3.7e6"]
    for df in dfs:
        # mpmath's Q takes seconds at df 1e6 and more, minutes for some x
        # beyond 1e7: fewer quantiles there, none beyond 1e7 (the command
        # line's round trips cover those).
        big = mpf(df) >= 1e7
        for p in ("0.05", "0.5", "0.999", "1e-10", "1e-300") if mpf(df) < 1e6 else (
                () if big else ("0.05", "0.999")):
            add("real_df", "value", [p, df])
            add("real_df", "lower", [p, df])
        d = mpf(df)
        # (mpmath's Q at x = df takes minutes beyond df 1e7.)
        for x in (d + 3 * mpmath.sqrt(2 * d), d / 3) if big else (d, d + 3 * mpmath.sqrt(2 * d), d / 3):
            xs = mpmath.nstr(x, 12, strip_zeros=True, min_fixed=-30, max_fixed=30)
            add("real_df", "upper-tail", [xs, df])
            add("real_df", "lower-tail", [xs, df])
            add("real_df", "density", [xs, df])
        if not big:
            add("real_df", "two-sided", ["0.05", df])
    for x, df in (("0", "0.5"), ("0", "2"), ("0", "2.5"), ("1", "0.001")):
        add("real_df", "density", [x, df])
    # Below 0.001: P(X <= x) within 1e-8 of 1, quantiles below the range.
    for df in ("1e-5", "1e-8", "3e-9"):
        for form in ("upper-tail", "lower-tail", "density"):
            add("real_df", form, ["1", df])
        add("real_df", "value", ["0.05", df])
        add("real_df", "lower", ["0.999", df])
    # Beside the midpoints: the exact tail or quantile 1e-16 to 1e-12 from one (mpmath is slow beyond df 1e7).
    for df in ("0.01", "0.5", "2.5", "7.3", "33.3", "12345.678", "250000.5"):
        d = mpf(df)
        for k, delta in enumerate(("1e-12", "-3e-14", "2e-15", "-1e-16")):
            upper = k % 2 == 0
            x0 = d + (1.5 if upper else -0.5) * mpmath.sqrt(2 * d) if d > 1 else d * (2 if upper else 0.5)
            try:
                x = near_midpoint_tail(d, x0, upper, mpf(delta))
                add("real_df", "upper-tail" if upper else "lower-tail", [x, df])
                p = near_midpoint_quantile(d, "0.05" if upper else "0.3", upper, mpf(delta))
                add("real_df", "value" if upper else "lower", [p, df])
            except NoConvergence:
                sys.stderr.write("  left out: mpmath did not converge\n")

    # Log forms far below the range.
    for x, df in (("100000", "10"), ("1000000", "1"), ("2000000", "2.5"), ("20000", "1000"),
                  ("3e6", "1e6")):
        add("log_forms", "upper-tail", [x, df], log_result=True)
    for x, df in (("1e-4000", "500"), ("1e-100", "20000"), ("1e-300", "0.001"), ("3", "1e5")):
        add("log_forms", "lower-tail", [x, df], log_result=True)
    for a, b, df in (("100000", "100001", "10"), ("1e-4000", "2e-4000", "400"), ("1", "2", "3")):
        add("log_forms", "interval", [a, b, df], log_result=True)
    for x, df in (("1000000", "5"), ("1e-4000", "300"), ("0", "3"), ("0", "1"), ("1", "2.5")):
        add("log_forms", "density", [x, df], log_result=True)
    for lp, df in (("-20000", "100"), ("-1000000", "10"), ("-1e6", "2.5"), ("-50000", "1e5"),
                   ("-0.5", "3"), ("-1e-10", "4")):
        add("log_forms", "value", [lp, df], log_p=True)
    for lp, df in (("-5000", "3"), ("-1000000", "100"), ("-100", "0.5"), ("-1e-30", "2")):
        add("log_forms", "lower", [lp, df], log_p=True)
    add("log_forms", "upper-tail", ["100000", "10"], 30, log_result=True)
    add("log_forms", "value", ["-20000", "100"], 30, log_p=True)

    print("# group\toptions\tnumbers\texpected (mpmath; make_cli_forms_tables.py)")
    print("\n".join(out))
    sys.stderr.write("%d rows\n" % len(out))


if __name__ == "__main__":
    main()
