#!/usr/bin/python3
"""The constants of the table-driven exponential (gamma/elementary.h) and
its error bound: 2^(j/256) for j = 0..255 as a sum of an extended number
(64-bit significand, nearest) and a double (nearest to the rest); ln 2 /
256 as a high part of 40 significant bits (truncated, a double) and the
extended number nearest to the rest; 256 / ln 2 and the Taylor
coefficients 1/3!, 1/4!, 1/5! as the nearest doubles; all by mpmath at
200 bits.

Run once:  /usr/bin/python3 make_elementary_tables.py
It writes elementary_tables.h next to itself. It checks the facts the
argument in elementary.cpp rests on (each asserted here, its figure
printed into the header): the table's and the split's errors, that C_Hi
has at most 40 significant bits (so k C_Hi is exact for |k| < 2^24), that
C - C_Hi is large enough for the exactness of x - k C_Hi at |k| = 1; and
it sums that argument's terms (each an upper bound, in units of
U = 2^-64) to the bound Exp_Error, which it asserts.

It also writes the Taylor coefficients of erfcx(x) = e^(x^2) erfc(x)
about c_j = j/8, j = 0..64 (erfcx_table below), and follows Erfcx's and
Erfc's evaluation on each |x - c_j| <= 1/16 to their bounds.
"""
import os

from mpmath import mp, mpf, log, floor, exp, erfc, sqrt, pi

mp.prec = 200
HERE = os.path.dirname(os.path.abspath(__file__))
N = 256
EXP_ERROR = mpf("1.17")  # Exp_Error in elementary.h, in units of U
LOG_ERROR = mpf("1.5")  # Log_Error, the same
NEAR_TERMS = 11  # Log's polynomial near 1: log1p(u) to u^11 / 11
TABLE_TERMS = 7  # elsewhere, to u^7 / 7
LOG_N = 256  # Log's table: F_j = 1 + j / 256, j = 0..256
ERFC_ERROR = mpf("3.6")  # Erfc_Error in elementary.h, in units of U
ERFCX_ERROR = mpf("1.35")  # Erfcx_Error, the same
ERFC_STEPS = 8  # erfcx's centres c_j = j / 8, |x - c_j| <= 1/16
ERFC_LAST = 64  # j = 0..64: x in [0, 8]
ERFC_DEGREE = 14
ERFC_DOUBLE = 4  # a_4 .. a_14 stored as doubles, a_1 .. a_3 as extended numbers


def rounded(v, bits):
    """v rounded to nearest to a `bits`-bit significand, as an mpf."""
    with mp.workprec(bits):
        return +v


def hex_literal(v, bits, suffix):
    """An exact C hexadecimal float: an integer significand of `bits` bits
    times a power of two."""
    if v == 0:
        return "0.0" + suffix
    sign = "-" if v < 0 else ""
    man, exp = v.man, v.exp  # man is the magnitude's
    while man < 2 ** (bits - 1):
        man *= 2
        exp -= 1
    assert man < 2 ** bits
    text = "%s0x%Xp%d%s" % (sign, man, exp, suffix)
    assert read_literal(text) == v
    return text


def read_literal(text):
    """The value of a literal hex_literal wrote."""
    body = text.rstrip("L")
    sign = -1 if body.startswith("-") else 1
    man, exp = body.lstrip("-")[2:].split("p")
    return sign * mpf(int(man, 16)) * mpf(2) ** int(exp)


def exp_error_bound(C, C_hi, C_lo, inv_C, taylor, worst_t):
    """Exp's relative error bound in units of U, term by term (see
    elementary.cpp): every quantity an upper bound, first-order terms
    rounded up by the factor 1.01 on the products of two roundings."""
    U = mpf(2) ** -64
    X = mpf(11400)  # the largest |x| reduced
    d_P = abs(inv_C * C - 1) + U  # P = x Inv_C against x / C, relative
    d_P *= 1.01
    k_max = X / C * (1 + d_P) + mpf(1) / 2
    assert k_max < 2 ** 23
    R = C / 2 + X * d_P  # |r|
    # Sterbenz at |k| = 1: |x| >= (1 - d_P) C / 2 >= C_hi / 2.
    assert C - C_hi >= d_P * C
    terms = {}
    # The reduced argument's error: the split, k C_lo, the difference.
    terms["r"] = (k_max * abs(C_hi + C_lo - C) + U * k_max * abs(C_lo) + U * R * 1.01) / U
    c3, c4, c5 = taylor
    from mpmath import factorial as fac
    terms["truncation"] = R ** 6 / fac(6) * exp(R) / U
    terms["coefficients"] = (R ** 3 * abs(c3 - 1 / fac(3)) + R ** 4 * abs(c4 - 1 / fac(4)) +
                             R ** 5 * abs(c5 - 1 / fac(5))) / U
    a_max = mpf(1) / 2 + R * c3 * 1.01
    e_a = U * (R * c3 + a_max) * 1.01  # r c3, then the sum
    b_max = c4 + R * c5 * 1.01
    e_b = U * (R * c5 + b_max) * 1.01
    R2 = R * R * 1.01
    R4 = R2 * R2 * 1.01
    # r^2 a: r^2 and the product one rounding each, a's error; r + r^2 a one;
    # r^4 (three roundings) b and its error; the last sum one.
    s1 = R + R2 * a_max
    p_max = s1 + R4 * b_max
    terms["polynomial"] = ((R2 * (3 * U * a_max + e_a)) * 1.01 + U * s1 +
                           R4 * (4 * U * b_max + e_b) * 1.01 + U * p_max) / U
    # T_hi p and T_lo + T_hi p one rounding each, T_lo (e^r - 1) left out,
    # tau, and lo 2^m rounded to the subnormal grid (|x| < 11340: the result
    # is at least e^-11340; 2^-16446 absolute).
    terms["table"] = (U * p_max + U * (U + p_max) + U * p_max + worst_t * exp(R)) * 1.01 / U
    terms["subnormal lo"] = mpf(2) ** -16446 / exp(mpf(-11340)) / U
    # Of T e^r >= T e^-R; 1.001 for T_hi <= (1 + U) T and the like.
    pre = sum(terms.values()) * exp(R) * 1.001
    total = pre + 1 + pre * U
    return R, terms, total


class Err:
    """A quantity of the evaluation: M bounds its exact value's size, E the
    computed value's distance from it. Each operation rounds once (U of
    the computed size, at most M + E)."""
    U = mpf(2) ** -64

    def __init__(self, M, E=0):
        self.M, self.E = mpf(M), mpf(E)

    def __add__(self, o):
        M, E = self.M + o.M, self.E + o.E
        return Err(M, E + Err.U * (M + E))

    def __mul__(self, o):
        M = self.M * o.M
        E = self.E * o.M + o.E * self.M + self.E * o.E
        return Err(M, E + Err.U * (M + E))


def log_coefficient(k):
    """1/k as the nearest extended number, with its error."""
    c = rounded(mpf(1) / k, 64)
    return Err(c, abs(c - mpf(1) / k))


def log_q(u, n):
    """Q(u) = sum_{k=2}^{n} (-1)^(k+1) u^(k-2) / k as Log evaluates it:
    pairs c_k + u c_(k+1), combined by powers u^2, u^4 (Estrin)."""
    c = {k: log_coefficient(k) for k in range(2, n + 1)}
    u2 = u * u
    pairs = [c[k] + u * c[k + 1] for k in range(2, n, 2)]
    if (n - 1) % 2:
        pairs.append(c[n])
    # pairs[i] multiplies u^(2i): fold as Log does, from the top down.
    q = pairs[-1]
    for p in reversed(pairs[:-1]):
        q = p + u2 * q
    return u2, q


def log_error_bound(ln2_split, g_split, inv_worst):
    """Log's relative error bound in units of U (see elementary.cpp)."""
    U = mpf(2) ** -64
    near = {}
    # Near 1: u = x - 1 exact, |u| < 2^-6, Q to 1/11; log1p(u) >= |u| (1 - |u|/2).
    um = mpf(2) ** -6
    low = um * (1 - um / 2)
    near["truncation"] = um ** 12 / 12 / (1 - um) / low / U
    u2, q = log_q(Err(um), NEAR_TERMS)
    t = u2 * q  # u^2 Q, then u + u^2 Q
    s = Err(um) + t
    near["polynomial"] = (s.E - U * (s.M + s.E)) / low / U
    near_total = (sum(near.values()) + 1) * (1 + U)
    table = {}
    # Elsewhere: |log x| >= ln(65/64); u = f c_j within 2^-9 (|c_j - 1/F_j| + U)
    # of f / F_j, |u| <= 2^-9.
    L0 = log(mpf(65) / 64)
    um = mpf(2) ** -9
    e_u = um * (inv_worst + U * 1.01)
    table["truncation"] = um ** 8 / 8 / (1 - um) / L0 / U
    u = Err(um, e_u)
    u2, q = log_q(u, TABLE_TERMS)
    t = u2 * q
    # B = e Ln2_Lo + G_Lo[j]: the products, the sum, the splits' errors.
    B = Err(16383 * abs(ln2_split[1]), 16383 * ln2_split[2]) * Err(1) + Err(g_split[0], g_split[1])
    inner = B + t
    s = u + inner
    table["polynomial and sums"] = s.E / L0 / U
    table_total = (sum(table.values()) + 1) * (1 + U)
    return near, near_total, table, table_total


def erfcx_coefficients(c, n, prec):
    """a_0..a_n of erfcx(c + t) = sum a_k t^k, from y' = 2 x y - 2/sqrt(pi):
    (k + 1) a_(k+1) = 2 c a_k + 2 a_(k-1) - (2/sqrt(pi)) [k = 0]."""
    with mp.workprec(prec):
        a = [exp(c * c) * erfc(c)]
        a.append(2 * c * a[0] - 2 / sqrt(pi))
        for k in range(1, n):
            a.append((2 * c * a[k] + 2 * a[k - 1]) / (k + 1))
        return [+v for v in a]


def erfcx_table():
    """Per centre: the coefficients (a_0 as an extended number and the
    double nearest to the rest, a_1..a_3 extended, a_4..a_n doubles, all
    nearest), and the bounds
    of Erfcx's and Erfc's relative errors on |t| <= 1/16 (elementary.cpp)."""
    U = mpf(2) ** -64
    h = mpf(1) / (2 * ERFC_STEPS)
    n = ERFC_DEGREE
    rows, worst = [], {"erfcx": mpf(0), "erfc": mpf(0), "truncation": mpf(0), "Y": mpf(0)}
    for j in range(ERFC_LAST + 1):
        c = mpf(j) / ERFC_STEPS
        # Two precisions: the recurrence cancels (signs alternate), so the
        # coefficients at 400 bits are checked against those at 600.
        a = erfcx_coefficients(c, n + 2, 400)
        b = erfcx_coefficients(c, n + 2, 600)
        for u, v in zip(a, b):
            assert abs(u - v) <= mpf(2) ** -200 * abs(v)
        a = b
        # The omitted terms, k > n: b_k = |a_k| h^k obeys b_(k+1) <= q
        # max(b_k, b_(k-1)) with q = (2 c h + 2 h^2) / (n + 2) for k > n (the
        # recurrence and the triangle inequality), so each pair
        # (b_(n+2i+1), b_(n+2i+2)) is at most q^i times the first: the rest
        # is at most b_(n+1) + b_(n+2) + 2 q m / (1 - q), m their larger.
        q = (2 * c * h + 2 * h * h) / (n + 2)
        assert q < 1
        b1, b2 = abs(a[n + 1]) * h ** (n + 1), abs(a[n + 2]) * h ** (n + 2)
        rest = b1 + b2 + 2 * q * max(b1, b2) / (1 - q)
        # erfcx decreases on [0, inf): its least on the interval.
        with mp.workprec(400):
            ymin = exp((c + h) ** 2) * erfc(c + h)
        hi = rounded(a[0], 64)
        lo = rounded(a[0] - hi, 53)
        cs = [rounded(v, 64 if k < ERFC_DOUBLE else 53) for k, v in enumerate(a[1:n + 1], 1)]

        def coef(k):
            return Err(max(abs(cs[k - 1]), abs(a[k])), abs(cs[k - 1] - a[k]))
        t = Err(h)
        t2 = t * t
        t4 = t2 * t2
        t8 = t4 * t4
        # S = a_1 t + t^2 R(t), R(t) = a_2 + a_3 t + ... + a_14 t^12, as
        # Erfcx_Sum evaluates it.
        p = [coef(2 * i + 2) + t * coef(2 * i + 3) for i in range(6)] + [coef(14)]
        q0 = p[0] + t2 * p[1]
        q1 = p[2] + t2 * p[3]
        q2 = p[4] + t2 * p[5]
        r0 = q0 + t4 * q1
        r1 = q2 + t4 * p[6]
        S = t * coef(1) + t2 * (r0 + t8 * r1)
        Hi = Err(hi)
        Lo = Err(abs(lo), abs(hi + lo - a[0]))
        # Erfcx: Hi + (Lo + S), the last sum's rounding counted apart (U of
        # the result itself).
        A = Lo + S
        pre = (A.E + rest) / ymin
        erfcx_bound = (1 + pre) * (1 + U) - 1
        # Erfc: e^(-x^2) = e^(-hi2) (1 - lo2 + ...), lo2 = x^2 - hi2 known
        # within 2^-86 x^2 and |lo2| <= U x^2 (elementary.cpp); then
        # Hi + ((Lo + S) - lo2 (Hi + S)), whose exact value is p(t)(1 - lo2)
        # + lo2 Lo, p(t) the polynomial.
        X2 = (c + h) ** 2
        L = Err(U * X2 * mpf("1.0001"), mpf(2) ** -86 * X2)
        B = Hi + S
        D = A + L * B
        pre_c = (D.E + rest * (1 + L.M) + L.M * abs(lo)) / (ymin * (1 - L.M))
        # e^(-lo2) against 1 - lo2: lo2^2 / 2, at most.
        pre_c += L.M ** 2
        Y = (1 + pre_c) * (1 + U) - 1
        # Exp(-hi2) within Exp_Error, the product one rounding.
        erfc_bound = (1 + EXP_ERROR * U) * (1 + Y) * (1 + U) - 1
        worst["erfcx"] = max(worst["erfcx"], erfcx_bound / U)
        worst["erfc"] = max(worst["erfc"], erfc_bound / U)
        worst["truncation"] = max(worst["truncation"], rest / ymin / U)
        worst["Y"] = max(worst["Y"], Y / U)
        assert abs(lo) <= U * abs(hi)
        rows.append((hi, lo, cs))
    assert worst["erfcx"] <= ERFCX_ERROR and worst["erfc"] <= ERFC_ERROR
    return rows, worst


def main():
    ln2 = log(2)
    C = ln2 / N
    # C_hi: C truncated to 40 significant bits.
    e = int(floor(log(C, 2)))
    scale = mpf(2) ** (39 - e)
    C_hi = floor(C * scale) / scale
    C_lo = rounded(C - C_hi, 64)
    inv_C = rounded(N / ln2, 53)
    taylor = [rounded(1 / mp.factorial(i), 53) for i in (3, 4, 5)]
    U = mpf(2) ** -64

    assert C_hi.man.bit_length() <= 40
    c_split = abs(C_hi + C_lo - C) / C
    assert c_split <= mpf(2) ** -100
    assert C - C_hi >= 4 * U * C
    inv_err = abs(inv_C * C - 1)
    assert inv_err <= mpf(2) ** -53

    hi, lo = [], []
    worst_t = mpf(0)
    for j in range(N):
        t = mpf(2) ** (mpf(j) / N)
        t_hi = rounded(t, 64)
        t_lo = rounded(t - t_hi, 53)
        assert abs(t_lo) <= U * t_hi
        worst_t = max(worst_t, abs(t_hi + t_lo - t) / t)
        hi.append(t_hi)
        lo.append(t_lo)
    assert worst_t <= mpf(2) ** -116
    R, terms, total = exp_error_bound(C, C_hi, C_lo, inv_C, taylor, worst_t)
    assert total <= EXP_ERROR

    # Log's constants: ln 2 and ln F_j as a multiple of 2^-49 (a double of at
    # most 49 significant bits, so that e Ln2_Hi, |e| < 2^15, and
    # e Ln2_Hi + Log_G_Hi[j] are exact) and the extended number nearest to
    # the rest; 1 / F_j rounded to nearest. F_256 = 2 uses ln 2's split.
    q = mpf(2) ** 49
    ln2_hi = floor(ln2 * q + mpf(1) / 2) / q
    ln2_lo = rounded(ln2 - ln2_hi, 64)
    ln2_err = abs(ln2 - ln2_hi - ln2_lo)
    assert ln2_hi.man.bit_length() <= 49 and ln2_err <= mpf(2) ** -112
    g_hi, g_lo, inv = [], [], []
    g_lo_max = g_err = inv_worst = mpf(0)
    for j in range(LOG_N + 1):
        F = 1 + mpf(j) / LOG_N
        g = log(F)
        h = floor(g * q + mpf(1) / 2) / q
        lo_j = rounded(g - h, 64)
        if j == LOG_N:
            assert h == ln2_hi and lo_j == ln2_lo
        assert h.man.bit_length() <= 49 if h else True
        g_hi.append(h)
        g_lo.append(lo_j)
        g_lo_max = max(g_lo_max, abs(lo_j))
        g_err = max(g_err, abs(g - h - lo_j))
        c = rounded(1 / F, 64)
        inv.append(c)
        inv_worst = max(inv_worst, abs(c - 1 / F) * F)
    assert inv_worst <= U and g_err <= mpf(2) ** -112
    near, near_total, table, table_total = log_error_bound(
        (ln2_hi, ln2_lo, ln2_err), (g_lo_max, g_err), inv_worst)
    assert near_total <= LOG_ERROR and table_total <= LOG_ERROR
    erfcx_rows, erfc_worst = erfcx_table()

    out = []
    out.append("// Written by make_elementary_tables.py (mpmath, 200 bits); do not edit.")
    out.append("// 2^(j/256) = Exp2_Hi[j] + Exp2_Lo[j] to within %s relative (largest over j);"
               % mp.nstr(worst_t, 3))
    out.append("// ln 2 / 256 = C_Hi + C_Lo to within %s relative; C_Hi has 40"
               % mp.nstr(c_split, 3))
    out.append("// significant bits, (C - C_Hi) / C = %s; |Inv_C C - 1| = %s."
               % (mp.nstr((C - C_hi) / C, 3), mp.nstr(inv_err, 3)))
    out.append("// Exp's error bound (elementary.cpp), in units of U = 2^-64: |r| <= R = %s;"
               % mp.nstr(R, 8))
    for name, v in terms.items():
        out.append("//   %-13s %s" % (name, mp.nstr(v, 5)))
    out.append("//   in all, with the last rounding: %s U <= Exp_Error = %s U."
               % (mp.nstr(total, 6), mp.nstr(EXP_ERROR, 3)))
    out.append("// Log's error bound (elementary.cpp), in units of U: near 1 (|x - 1| < 2^-6)")
    for name, v in near.items():
        out.append("//   %-20s %s" % (name, mp.nstr(v, 5)))
    out.append("//   in all, with the last rounding: %s U;" % mp.nstr(near_total, 6))
    out.append("// elsewhere (|ln x| >= ln(65/64)), of |ln x|:")
    for name, v in table.items():
        out.append("//   %-20s %s" % (name, mp.nstr(v, 5)))
    out.append("//   in all, with the last rounding: %s U <= Log_Error = %s U."
               % (mp.nstr(table_total, 6), mp.nstr(LOG_ERROR, 3)))
    out.append("// Ln2_Hi + Ln2_Lo within %s of ln 2, Log_G_Hi[j] + Log_G_Lo[j] within %s of"
               % (mp.nstr(ln2_err, 3), mp.nstr(g_err, 3)))
    out.append("// ln F_j (|Log_G_Lo[j]| <= %s), Log_Inv[j] within %s of 1 / F_j, relative."
               % (mp.nstr(g_lo_max, 3), mp.nstr(inv_worst, 3)))
    out.append("// erfcx(c_j + t) = Erfcx_Hi[j] + Erfcx_Lo[j] + sum_k a_k t^k, k to %d (Erfcx_C, Erfcx_D),"
               % ERFC_DEGREE)
    out.append("// c_j = j/%d, |t| <= 1/%d; the omitted terms at most %s U of erfcx;"
               % (ERFC_STEPS, 2 * ERFC_STEPS, mp.nstr(erfc_worst["truncation"], 3)))
    out.append("// Erfcx's error at most %s U <= Erfcx_Error = %s U, Erfc's %s U <= Erfc_Error = %s U"
               % (mp.nstr(erfc_worst["erfcx"], 5), mp.nstr(ERFCX_ERROR, 3),
                  mp.nstr(erfc_worst["erfc"], 5), mp.nstr(ERFC_ERROR, 3)))
    out.append("// (elementary.cpp; the largest over j), the factor Erfc takes for erfcx (1 - lo2)")
    out.append("// within %s U of it." % mp.nstr(erfc_worst["Y"], 5))
    out.append("#pragma once")
    out.append("")
    out.append("#include \"real.h\"")
    out.append("")
    out.append("namespace special::elementary {")
    out.append("")
    out.append("inline constexpr int Exp_Table_Size = %d;" % N)
    out.append("inline constexpr double C_Hi = %s;" % hex_literal(C_hi, 53, ""))
    out.append("inline constexpr Extended C_Lo = %s;" % hex_literal(C_lo, 64, "L"))
    out.append("inline constexpr double Inv_C = %s;" % hex_literal(inv_C, 53, ""))
    out.append("// 1/6, 1/24, 1/120 rounded to nearest.")
    for i, c in zip((3, 4, 5), taylor):
        out.append("inline constexpr double Taylor_%d = %s;" % (i, hex_literal(c, 53, "")))
    out.append("")
    out.append("inline constexpr Extended Exp2_Hi[Exp_Table_Size] = {")
    for v in hi:
        out.append("    %s," % hex_literal(v, 64, "L"))
    out.append("};")
    out.append("")
    out.append("inline constexpr double Exp2_Lo[Exp_Table_Size] = {")
    for v in lo:
        out.append("    %s," % hex_literal(v, 53, ""))
    out.append("};")
    out.append("")
    out.append("inline constexpr int Log_Table_Size = %d;" % LOG_N)
    out.append("inline constexpr double Ln2_Hi = %s;" % hex_literal(ln2_hi, 53, ""))
    out.append("inline constexpr Extended Ln2_Lo = %s;" % hex_literal(ln2_lo, 64, "L"))
    out.append("// (-1)^(k+1) / k for k = 2..%d, rounded to nearest." % NEAR_TERMS)
    out.append("inline constexpr Extended Log_C[%d] = {" % (NEAR_TERMS + 1))
    out.append("    0.0L, 0.0L,")
    for k in range(2, NEAR_TERMS + 1):
        c = rounded(mpf((-1) ** (k + 1)) / k, 64)
        out.append("    %s," % hex_literal(c, 64, "L"))
    out.append("};")
    out.append("")
    out.append("inline constexpr double Log_G_Hi[Log_Table_Size + 1] = {")
    for v in g_hi:
        out.append("    %s," % hex_literal(v, 53, ""))
    out.append("};")
    out.append("")
    out.append("inline constexpr Extended Log_G_Lo[Log_Table_Size + 1] = {")
    for v in g_lo:
        out.append("    %s," % hex_literal(v, 64, "L"))
    out.append("};")
    out.append("")
    out.append("inline constexpr Extended Log_Inv[Log_Table_Size + 1] = {")
    for v in inv:
        out.append("    %s," % hex_literal(v, 64, "L"))
    out.append("};")
    out.append("")
    out.append("inline constexpr int Erfc_Steps = %d;  // centres j / Erfc_Steps" % ERFC_STEPS)
    out.append("inline constexpr int Erfc_Last = %d;" % ERFC_LAST)
    out.append("inline constexpr int Erfc_Degree = %d;" % ERFC_DEGREE)
    out.append("inline constexpr Extended Erfcx_Hi[Erfc_Last + 1] = {")
    for hi, lo, cs in erfcx_rows:
        out.append("    %s," % hex_literal(hi, 64, "L"))
    out.append("};")
    out.append("")
    out.append("inline constexpr double Erfcx_Lo[Erfc_Last + 1] = {")
    for hi, lo, cs in erfcx_rows:
        out.append("    %s," % hex_literal(lo, 53, ""))
    out.append("};")
    out.append("")
    out.append("inline constexpr int Erfc_Double = %d;" % ERFC_DOUBLE)
    out.append("// a_1 .. a_%d of each row, extended numbers." % (ERFC_DOUBLE - 1))
    out.append("inline constexpr Extended Erfcx_C[Erfc_Last + 1][Erfc_Double - 1] = {")
    for hi, lo, cs in erfcx_rows:
        out.append("    {")
        for v in cs[:ERFC_DOUBLE - 1]:
            out.append("        %s," % hex_literal(v, 64, "L"))
        out.append("    },")
    out.append("};")
    out.append("")
    out.append("// a_%d .. a_%d of each row, doubles." % (ERFC_DOUBLE, ERFC_DEGREE))
    out.append("inline constexpr double Erfcx_D[Erfc_Last + 1][Erfc_Degree - Erfc_Double + 1] = {")
    for hi, lo, cs in erfcx_rows:
        out.append("    {")
        for v in cs[ERFC_DOUBLE - 1:]:
            out.append("        %s," % hex_literal(v, 53, ""))
        out.append("    },")
    out.append("};")
    out.append("")
    out.append("}  // namespace special::elementary")
    with open(os.path.join(HERE, "elementary_tables.h"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
