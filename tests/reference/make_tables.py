#!/usr/bin/python3
"""Reference tables of chi-square quantiles and distribution values.

Run once with Debian's python3-mpmath:  /usr/bin/python3 make_tables.py
It writes quantiles.tsv, cdf.tsv and tail_windows.tsv next to itself.

X is chi-square with df degrees of freedom, F(x) = P(X <= x) = P(df/2, x/2)
(regularized lower incomplete gamma) and Q(x) = 1 - F(x).

quantiles.tsv        x with Q(x) = p, where p is the decimal text rounded to the
                     nearest 80-bit extended value (64-bit significand, ties to even),
                     for documented cases, grids of p and df, and every cell of the
                     critical-value table the command line prints by default.
cdf.tsv              F and Q at short exact decimal x.
tail_windows.tsv     F and Q at consecutive whole numbers far in the tail, where
                     the start search relies on the error of the computed F
                     changing slowly.

Every quantile is solved at 60 and again at 80 significant digits and the two
must agree; every Q is also checked against the closed forms
  Q = exp(-y) * sum_{j<k} y^j / j!                         (df = 2k, y = x/2)
  Q = erfc(sqrt(y)) + exp(-y) * sum_{j=1..k} y^(j-1/2) / Gamma(j+1/2)   (df = 2k+1)
which do not go through mpmath's incomplete gamma.
"""

import os
import sys
import time
from fractions import Fraction

from mpmath import mp, mpf

HERE = os.path.dirname(os.path.abspath(__file__))
DPS = 60
DPS_CHECK = 80


# ---------------------------------------------------------------- rounding to the 80-bit format

def round64(fr):
    """Nearest value with a 64-bit significand (ties to even), as an exact Fraction."""
    assert fr > 0
    e = fr.numerator.bit_length() - fr.denominator.bit_length()
    if Fraction(2) ** e > fr:
        e -= 1
    while Fraction(2) ** (e + 1) <= fr:
        e += 1
    scale = Fraction(2) ** (63 - e)          # 2^e <= fr < 2^(e+1): significand 2^63 .. 2^64
    n = round(fr * scale)                    # Fraction.__round__ rounds half to even
    return Fraction(n) / scale


def to_mpf(fr):
    """A Fraction with a power-of-two denominator, exactly."""
    den = fr.denominator
    assert den & (den - 1) == 0
    return mp.ldexp(mpf(fr.numerator), -(den.bit_length() - 1))


def p_ext_of(text):
    return round64(Fraction(text))


def check_rounding_against_mpmath(text, fr):
    saved = mp.prec
    mp.prec = 64
    a = mpf(text)
    mp.prec = 400
    ok = (a == to_mpf(fr))
    mp.prec = saved
    if not ok:
        sys.exit("64-bit rounding of %s disagrees with mpmath" % text)


# ---------------------------------------------------------------- distribution

def lower(df, x):
    return mp.gammainc(mpf(df) / 2, 0, x / 2, regularized=True)


def upper(df, x):
    return mp.gammainc(mpf(df) / 2, x / 2, mp.inf, regularized=True)


def density(df, x):
    k = mpf(df) / 2
    return mp.exp((k - 1) * mp.log(x / 2) - x / 2 - mp.loggamma(k)) / 2


def upper_closed_form(df, x):
    y = x / 2
    if df % 2 == 0:
        term, s = mpf(1), mpf(0)
        for j in range(df // 2):
            if j:
                term = term * y / j
            s += term
        return mp.exp(-y) * s
    term = mp.sqrt(y) / mp.gamma(mpf(3) / 2)     # y^(1/2) / Gamma(3/2)
    s = mpf(0)
    for j in range(1, (df - 1) // 2 + 1):
        if j > 1:
            term = term * y / (j - mpf(1) / 2)
        s += term
    return mp.erfc(mp.sqrt(y)) + mp.exp(-y) * s


# ---------------------------------------------------------------- quantile

def quantile(df, p):
    """x with Q(x) = p (p an mpf in (0, 1)), at the current precision.

    Newton's iteration on log(tail) as a function of u = log x, kept inside a
    bracket and falling back to bisection; the smaller tail is used so that
    neither p near 0 nor p near 1 loses digits.
    """
    k = mpf(df) / 2
    use_upper = p <= mpf(1) / 2
    target = mp.log(p) if use_upper else mp.log(1 - p)

    def h(u):
        x = mp.exp(u)
        t = upper(df, x) if use_upper else lower(df, x)
        if t == 0:
            return (-mp.inf if use_upper else mp.inf), mpf(0)
        dt = density(df, x) * x / t          # d log(tail) / du, up to sign
        return (mp.log(t) - target, -dt if use_upper else dt)

    # Starting points: Wilson-Hilferty, and the leading term of the lower series
    # F ~ (x/2)^k / Gamma(k+1) for small x.
    z = mp.sqrt(2) * mp.erfinv(1 - 2 * p)
    c = 2 / (9 * mpf(df))
    wh = df * (1 - c + z * mp.sqrt(c)) ** 3
    starts = []
    if wh > 0:
        starts.append(mp.log(wh))
    starts.append(mp.log(2) + (mp.log(1 - p) + mp.loggamma(k + 1)) / k)
    best = None
    for u in starts:
        hv, _ = h(u)
        if best is None or abs(hv) < abs(best[1]):
            best = (u, hv)
    u, hu = best

    # h is decreasing in u for the upper tail and increasing for the lower one.
    increasing = not use_upper
    step = mpf(1) / 2

    def side(v):                              # True when the root lies above
        return (v < 0) == increasing

    lo = hi = None
    if side(hu):
        lo = u
    else:
        hi = u
    while lo is None or hi is None:
        v = u + step if side(hu) else u - step
        hv, _ = h(v)
        if side(hv):
            lo = v
        else:
            hi = v
        step *= 2
        if step > 1000:
            raise RuntimeError("no bracket for df=%d p=%s" % (df, p))

    eps = mpf(10) ** (-(mp.dps - 4))
    u = (lo + hi) / 2
    for _ in range(400):
        hv, dv = h(u)
        if hv == 0:
            return mp.exp(u)
        if side(hv):
            lo = u
        else:
            hi = u
        nu = u - hv / dv if dv != 0 else None
        if nu is None or not (lo < nu < hi):
            nu = (lo + hi) / 2
        if abs(nu - u) < eps or hi - lo < eps:
            return mp.exp(nu)
        u = nu
    raise RuntimeError("no convergence for df=%d p=%s" % (df, p))


# ---------------------------------------------------------------- decimal texts

def decimal_exponent(v):
    """e with 10^e <= v < 10^(e+1)."""
    e = int(mp.floor(mp.log10(v)))
    while mpf(10) ** e > v:
        e -= 1
    while mpf(10) ** (e + 1) <= v:
        e += 1
    return e


def sci(v, digits=25):
    """v to `digits` significant digits, like printf's %.24e."""
    e = decimal_exponent(v)
    n = int(mp.nint(v / mpf(10) ** (e - digits + 1)))
    if n == 10 ** digits:
        n //= 10
        e += 1
    s = str(n)
    return "%s.%se%s%02d" % (s[0], s[1:], "-" if e < 0 else "+", abs(e))


def general9(n, E):
    """The calculator's general format of 0.d1..d9 x 10^E, n being the nine digits."""
    if n == 10 ** 9:
        n, E = 10 ** 8, E + 1
    d = str(n).rstrip("0")
    if -3 <= E <= 9:
        if E > 0:
            head = d[:E].ljust(E, "0")
            tail = d[E:]
            return head + ("." + tail if tail else "")
        return "0." + "0" * (-E) + d
    return d[0] + ("." + d[1:] if len(d) > 1 else "") + "E" + str(E - 1)


def text9(v):
    """(text, alt): v rounded to nine digits, half up; alt is the other neighbour
    when v lies within 1e-12 (relative) of the half-way point, else '-'."""
    e = decimal_exponent(v)
    m = v / mpf(10) ** (e - 8)                # 1e8 <= m < 1e9
    fl = int(mp.floor(m))
    frac = m - fl
    up = frac >= mpf(1) / 2
    text = general9(fl + 1 if up else fl, e + 1)
    alt = "-"
    if abs(frac - mpf(1) / 2) < mpf(10) ** -12 * m:
        alt = general9(fl if up else fl + 1, e + 1)
    return text, alt


def short_decimal(v, digits=6):
    """v rounded to `digits` significant digits as a plain decimal text."""
    e = decimal_exponent(v)
    n = int(mp.nint(v / mpf(10) ** (e - digits + 1)))
    fr = Fraction(n) * Fraction(10) ** (e - digits + 1)
    # write fr exactly in fixed notation
    p10 = max(0, digits - 1 - e)
    scaled = fr * 10 ** p10
    assert scaled.denominator == 1
    s = str(scaled.numerator).rjust(p10 + 1, "0")
    if p10:
        s = s[:-p10] + "." + s[-p10:]
        s = s.rstrip("0").rstrip(".")
    return s


# ---------------------------------------------------------------- cases

DOCUMENTED_CASES = [("0.05", 1), ("0.01", 1), ("0.05", 10), ("0.05", 100), ("0.95", 1),
              ("0.999", 1), ("0.05", 2842), ("0.5", 2)]
GRID_P = ["0.999999", "0.999", "0.99", "0.95", "0.9", "0.5", "0.1", "0.05", "0.01",
          "0.001", "1e-4", "1e-6", "1e-9"]
GRID_DF = [1, 2, 3, 4, 5, 7, 10, 20, 30, 50, 100, 200, 500, 1000, 2000, 2800]
SMALL_P = ["1e-10", "1e-12", "1e-15", "1e-18", "1e-19", "3e-20"]
SMALL_DF = [1, 2, 10, 100, 1000, 2000]
NEAR_ONE_P = ["0.9999999", "0.99999999", "0.999999999"]
# Around the p below which the solver switches to the upper tail.
THRESHOLD_P = ["1e-5", "1e-7", "3e-8", "2e-8", "1.5e-8", "1e-8", "5e-9", "2e-9"]
THRESHOLD_DF = [1, 2, 3, 10, 100, 300, 500, 1000, 1500, 2000, 2500, 2700, 2800]

TAIL_WINDOWS = [(1, 40, 70), (3, 50, 80), (100, 220, 260), (2000, 2480, 2540),
                (2791, 3400, 3441)]
CDF_DF = [1, 2, 3, 5, 10, 30, 100, 300, 1000, 2000, 2842]
CDF_P = ["0.5", "0.05", "1e-3", "1e-6", "1e-9", "1e-12", "1e-15"]

# Values measured elsewhere (nine digits), to be reproduced.
KNOWN = {("0.05", 1): "3.84145882", ("0.05", 10): "18.3070381", ("0.05", 100): "124.342113",
         ("0.01", 1): "6.6348966", ("0.95", 1): "0.00393214", ("0.999", 1): "1.57079715E-6",
         ("0.5", 2): "1.38629436", ("0.05", 2842): "2967.13589",
         ("1e-15", 1): "64.4304635", ("1e-15", 100): "256.634974",
         ("1e-15", 2000): "2544.38378", ("1e-10", 500): "728.173316",
         ("1e-10", 1000): "1311.30301", ("1.09756e-12", 10): "78.2649307",
         ("0.99999999", 1): "1.57079633E-16", ("0.999999999", 1): "1.57079633E-18"}


# The critical-value table the command line prints by default.
TABLE_P = ["0.995", "0.99", "0.975", "0.95", "0.9", "0.1", "0.05", "0.025", "0.01", "0.005"]
TABLE_DF = list(range(1, 31)) + [40, 50, 60, 70, 80, 90, 100]


def quantile_cases():
    cases = list(DOCUMENTED_CASES)
    cases += [(p, df) for p in GRID_P for df in GRID_DF]
    cases += [(p, df) for p in SMALL_P for df in SMALL_DF]
    cases += [("1.09756e-12", 10), ("1e-10", 500), ("2.8e-20", 1), ("2.8e-20", 2)]
    cases += [(p, df) for p in NEAR_ONE_P for df in (1, 2, 3)]
    cases += [(p, df) for p in THRESHOLD_P for df in THRESHOLD_DF]
    cases += [(p, df) for df in TABLE_DF for p in TABLE_P]
    seen, out = set(), []
    for c in cases:
        if c not in seen:
            seen.add(c)
            out.append(c)
    return out


def solved(df, p_fr):
    """The quantile at DPS digits, confirmed at DPS_CHECK digits and by the closed form."""
    mp.dps = DPS
    x = quantile(df, to_mpf(p_fr))
    q_closed = upper_closed_form(df, x)
    mp.dps = DPS_CHECK
    x2 = quantile(df, to_mpf(p_fr))
    rel = abs(x2 - x) / x2
    mp.dps = DPS
    p = to_mpf(p_fr)
    if p <= 0.5:
        rel_q = abs(q_closed - p) / p
    else:
        rel_q = abs((1 - q_closed) - (1 - p)) / (1 - p)
    if rel > mpf(10) ** -(DPS - 8):
        sys.exit("df=%d p=%s: 60 and 80 digits differ by %s" % (df, p, mp.nstr(rel, 3)))
    # The closed form of the lower tail cancels (1 - Q); allow for that.
    if rel_q > mpf(10) ** -(DPS - 25):
        sys.exit("df=%d p=%s: closed form off by %s" % (df, p, mp.nstr(rel_q, 3)))
    mp.dps = DPS_CHECK
    return x2, rel, rel_q


def main():
    t0 = time.time()
    worst_rel = mpf(0)
    worst_closed = mpf(0)
    disagreements = []

    q_rows = []
    for p_text, df in quantile_cases():
        p_fr = p_ext_of(p_text)
        check_rounding_against_mpmath(p_text, p_fr)
        x, rel, rel_q = solved(df, p_fr)
        worst_rel = max(worst_rel, rel)
        worst_closed = max(worst_closed, rel_q)
        text, alt = text9(x)
        q_rows.append((p_text, str(df), text, alt, sci(x)))
        known = KNOWN.get((p_text, df))
        if known is not None and known != text and known != alt:
            disagreements.append((p_text, df, known, text, alt))

    mp.dps = DPS
    c_rows = []
    worst_sens = mpf(0)
    worst_fq = mpf(0)
    cdf_cases = []
    for df in CDF_DF:
        for p_text in CDF_P:
            x = quantile(df, to_mpf(p_ext_of(p_text)))
            cdf_cases.append((df, short_decimal(x)))
    cdf_cases += [(2, "2"), (1, "3.84145882")]
    for df, x_text in cdf_cases:
        mp.dps = DPS
        xv = mpf(x_text)
        F, Q = lower(df, xv), upper(df, xv)
        Qc = upper_closed_form(df, xv)
        if abs(Qc - Q) / Q > mpf(10) ** -(DPS - 10):
            sys.exit("cdf df=%d x=%s: closed form disagrees" % (df, x_text))
        worst_fq = max(worst_fq, abs(F + Q - 1))
        mp.dps = DPS_CHECK
        xv = mpf(x_text)
        F2, Q2 = lower(df, xv), upper(df, xv)
        if abs(F2 - F) / F2 > mpf(10) ** -(DPS - 8) or abs(Q2 - Q) / Q2 > mpf(10) ** -(DPS - 8):
            sys.exit("cdf df=%d x=%s: 60 and 80 digits differ" % (df, x_text))
        # relative change of F or Q when x is rounded to the 64-bit significand
        d = density(df, xv) * xv
        worst_sens = max(worst_sens, d / F2 * mpf(2) ** -64, d / Q2 * mpf(2) ** -64)
        c_rows.append((str(df), x_text, sci(F2), sci(Q2)))

    # F at consecutive whole numbers in the far tail, where the start search
    # relies on the computed F rising (apart from the exact one) by less than
    # its rounding margin.
    w_rows = []
    mp.dps = DPS_CHECK
    for df, first, last in TAIL_WINDOWS:
        for j in range(first, last + 1):
            xv = mpf(j)
            w_rows.append((str(df), str(j), sci(lower(df, xv)), sci(upper(df, xv))))

    def write(name, header, rows):
        with open(os.path.join(HERE, name), "w") as f:
            f.write("#" + "\t".join(header) + "\n")
            for r in rows:
                f.write("\t".join(r) + "\n")

    write("quantiles.tsv", ["p_text", "df", "text", "alt", "value25"], q_rows)
    write("cdf.tsv", ["df", "x", "F25", "Q25"], c_rows)
    write("tail_windows.tsv", ["df", "x", "F25", "Q25"], w_rows)

    print("quantiles.tsv: %d rows, cdf.tsv: %d rows, tail_windows.tsv: %d rows"
          % (len(q_rows), len(c_rows), len(w_rows)))
    print("largest relative difference of quantiles, %d vs %d digits: %s"
          % (DPS, DPS_CHECK, mp.nstr(worst_rel, 3)))
    print("largest relative difference of the tail at the root, closed form: %s"
          % mp.nstr(worst_closed, 3))
    print("largest |F + Q - 1| in cdf.tsv: %s" % mp.nstr(worst_fq, 3))
    print("largest relative change of F or Q in cdf.tsv from rounding x to 64 bits: %s"
          % mp.nstr(worst_sens, 3))
    for p_text, df, known, text, alt in disagreements:
        print("DISAGREES: p=%s df=%d known %s, table %s (alt %s)" % (p_text, df, known, text, alt))
    if not disagreements:
        print("all %d known nine-digit values reproduced" % len(KNOWN))
    print("%.1f s" % (time.time() - t0))


if __name__ == "__main__":
    main()
