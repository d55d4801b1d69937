#!/usr/bin/python3
"""Coefficients and proved bounds of the uniform expansion of the incomplete
gamma ratios used by Uniform() in gamma_tails.cpp; writes
uniform_coefficients.h beside itself.

With a > 0, mu = y/a - 1, eta^2/2 = mu - ln(1 + mu) (sign of mu), the
substitution t = a nu, zeta^2/2 = nu - 1 - ln nu turns the integrals of
Q(a, y) and P(a, y) into (Temme, SIAM J. Math. Anal. 10, 1979)

    Q = sqrt(a/2pi) / Gamma*(a) Int_eta^inf  exp(-a zeta^2/2) f(zeta) dzeta,
    P = sqrt(a/2pi) / Gamma*(a) Int_-inf^eta exp(-a zeta^2/2) f(zeta) dzeta,

f = zeta / (nu - 1), Gamma*(a) = Gamma(a) / (sqrt(2pi/a) (a/e)^a). With
g_0 = f, h_k = (g_k - g_k(0)) / zeta, g_{k+1} = h_k' (Bleistein's
integration by parts), on Taylor coefficients f = sum f_n zeta^n:

    g_k = sum_{n>=2k} f_n P_k(n) zeta^(n-2k),
    h_k = sum_{n>=2k+1} f_n P_k(n) zeta^(n-2k-1),  P_k(n) = prod_{i=1..k} (n-2i+1).

The f_n are exact rationals: w = nu - 1 = sum a_m zeta^m solves
w w' = zeta (1 + w) (the derivative of w - ln(1 + w) = zeta^2/2), so
a_1 = 1 and (m+1) a_m = a_{m-1} - sum_{i=2}^{m-1} (m+1-i) a_i a_{m+1-i};
f = zeta / w is the reciprocal series.

The bound on every f_n (Cauchy): nu(zeta) is analytic in |zeta| < 2 sqrt(pi).
Its continuation from zeta = 0 fails only where d zeta / d nu = 0 with
zeta != 0 (nu = 1 on a sheet log nu = 2 pi i k, k != 0, so zeta^2 = -4 pi i k)
or as nu -> 0, infinity (|zeta| -> infinity); where zeta = 0 and nu != 1,
nu is analytic in zeta^2. f's only possible poles are nu = 1, which on the
sheet k = 0 is zeta = 0 itself (removable). On |zeta| = R = 3.3, were
|nu - 1| < d = 0.7, the branch would be Log nu + 2 pi i k and
|zeta^2/2 + 2 pi i k| = |w - Log(1 + w)| <= d^2 / (2 (1 - d)) = 0.8167: for
k = 0 that makes |zeta|^2/2 <= 0.8167, for k != 0 at least
2 pi - 0.8167 = 5.466, and both contradict |zeta|^2/2 = 5.445. So
|f| <= R/d = 33/7 on the circle, hence in the disk, and
|f_n| <= (33/7) 3.3^-n for all n. The script checks the exact f_n against it.

Written (all bounds are upper bounds from interval arithmetic, mpmath.iv at
60 digits, on the exact f_n for n < 400 and the Cauchy bound beyond):
  Uniform_G[k]      g_k(0) = f_2k (2k-1)!!, which must be Stirling's
                    coefficients of Gamma*(a) (checked against Bernoulli numbers);
  Uniform_Rem[N-1][i]  Bg_N(r) = sum_{n>=2N} |f_n| P_N(n) r^(n-2N) at
                    r = (i+1)/16 (i < 40): |g_N(s)| <= Bg_N(r) for |s| <= r;
  Uniform_D         the Taylor coefficients d_km of h_k (k < 16) at the
                    centres c_i = (2i - 51)/64 of the bins of eta (i < 52,
                    eta within 1/64 of c_i), from h_k's at 0, h_kn =
                    f_(n+2k+1) P_k(n+2k+1): d_km = sum_n h_kn C(n, m)
                    c^(n-m) (in mp at 40 digits over n < 160, where the
                    terms left out are far below the literals' 25 digits);
                    Uniform_D_Start[i][k] where h_k's at c_i begin;
  Uniform_J[c][i][k]  for a >= A_c (Uniform_A_Class: 50, 400, ..., 50 8^5)
                    and |eta - c_i| <= 1/64 (and 2^-40, for the bin's
                    rounding), the powers of h_k to take so that A_c^-k >=
                    a^-k times the rest is below 2^-72; the rest by Cauchy:
                    |h_k| <= Bh_k(R0) on |zeta| <= R0 < 3.3, so
                    |d_km| <= Bh_k(R0) / (R0 - |c_i|)^m and the rest after J
                    powers is below Bh_k(R0) q^J / (1 - q), q = (1/64 +
                    2^-40) / (R0 - |c_i|), at the best R0 of 1, 1.5, 2, 2.5,
                    2.9 (fewer powers for larger a, where the terms of
                    higher k weigh less);
  Uniform_J_Rest[c][i]  the sum over k < 16 of A_c^-k times those rests;
  Uniform_H_Bin_Abs[c][i]  sum_k A_c^-k sum_{m < Uniform_J[c][i][k]}
                    |d_km| (1/64 + 2^-40)^m, the absolute terms of H as
                    Uniform() sums them, for its rounding bound (at least
                    their run-time sum for every a >= A_c, eta in the bin
                    and number of terms N);
  Uniform_Most_Powers  the most powers of any h_k in Uniform_J (at most 12);
  Uniform_G_Abs_Class[c]  sum_k A_c^-k |g_k(0)|, at least sum_{k<N} a^-k
                    |g_k(0)| for a >= A_c;
  Uniform_G_Abs, Uniform_H_Abs  sum_k 50^-k |g_k(0)| and
                    sum_k 50^-k Bh_k(2.5), Bh_k(r) = sum |f_n| P_k(n) r^(n-2k-1);
  Uniform_H_Slope   sum_k 50^-k sup |h_k'| over |eta| <= 13/16.

Run once:  /usr/bin/python3 gamma/make_uniform_coefficients.py
With --check it writes nothing and compares every number of the header
beside it with those it computes (the test suite runs it so).
"""

import io
import os
import re
import sys
from fractions import Fraction
from math import comb

from mpmath import iv, mp

TERMS = 16            # k < TERMS (N <= TERMS)
EXACT = 400           # f_n exactly for n < EXACT
R = Fraction(33, 10)
M = Fraction(33, 7)
RHO_STEP, RHO_BINS = Fraction(1, 16), 40
SIGNED_BINS = 52      # eta in [(i - 26)/32, (i - 25)/32), centre (2i - 51)/64
RADIUS = Fraction(1, 64) + Fraction(1, 2 ** 40)   # |eta - centre|, with a margin
CAUCHY_R = [Fraction(10, 10), Fraction(15, 10), Fraction(20, 10), Fraction(25, 10),
            Fraction(29, 10)]
SHIFT_N = 160         # h_kn terms summed for the centred coefficients
TARGET = Fraction(1, 2 ** 72)
A_CLASSES = [50 * 8 ** m for m in range(6)]   # a >= 50, 400, ..., 1638400

iv.dps = 60
mp.dps = 40


def f_coefficients(n):
    a = [Fraction(0), Fraction(1)]
    for m in range(2, n + 2):
        a.append((a[m - 1] - sum((m + 1 - i) * a[i] * a[m + 1 - i] for i in range(2, m)))
                 / (m + 1))
    v = a[1:]
    f = [Fraction(1)] + [Fraction(0)] * (n - 1)
    for k in range(1, n):
        f[k] = -sum(v[j] * f[k - j] for j in range(1, k + 1))
    return f


def stirling(k_max):
    """Coefficients of Gamma*(a) ~ sum gamma_k a^-k, from the Bernoulli numbers."""
    B = [Fraction(1)]
    for m in range(1, 2 * k_max + 3):
        B.append(-sum(comb(m + 1, j) * B[j] for j in range(m)) / Fraction(m + 1))
    L = [Fraction(0)] * (k_max + 1)
    for n in range(1, k_max + 1):
        if 2 * n - 1 <= k_max:
            L[2 * n - 1] = B[2 * n] / (2 * n * (2 * n - 1))
    g = [Fraction(1)] + [Fraction(0)] * k_max
    for k in range(1, k_max + 1):
        g[k] = sum(j * L[j] * g[k - j] for j in range(1, k + 1)) / k
    return g


def P(k, n):
    p = 1
    for i in range(1, k + 1):
        p *= n - 2 * i + 1
    return p


def ivq(q):
    return iv.mpf(q.numerator) / iv.mpf(q.denominator)


def up(x):
    """The upper end of an interval as an mpf."""
    return mp.mpf(x.b._mpi_[1])


def below(x, q):
    """Whether the interval x lies below the rational q."""
    return x.b < ivq(q).a


F = f_coefficients(EXACT)
FABS = [abs(ivq(c)) for c in F]
IVR, IVM = ivq(R), ivq(M)


def cauchy_tail(k, r, first, shift):
    """Upper bound of sum_{n>=first} M R^-n P_k(n) r^(n-shift), r < R: the
    terms' ratio is at most q = (r/R) (1 + 1/(first + 1 - 2k))^k < 1."""
    r = ivq(r)
    t = IVM * IVR ** (-first) * P(k, first) * r ** (first - shift)
    q = r / IVR * (1 + iv.mpf(1) / (first + 1 - 2 * k)) ** k
    assert q.b < 1
    return t / (1 - q)


def series_bound(k, r, first, shift):
    """Upper bound of sum_{n>=first} |f_n| P_k(n) r^(n-shift)."""
    return suffix_bounds(k, r, shift)[first]


_suffix = {}


def suffix_bounds(k, r, shift):
    """series_bound(k, r, first, shift) for every first < EXACT (suffix sums)."""
    key = (k, r, shift)
    if key not in _suffix:
        ivr = ivq(r)
        s = cauchy_tail(k, r, EXACT, shift)
        out = [None] * EXACT
        for n in range(EXACT - 1, -1, -1):
            if n >= shift:
                s = s + FABS[n] * P(k, n) * ivr ** (n - shift)
            out[n] = s
        _suffix[key] = out
    return _suffix[key]


def literal(x, rounding_up):
    """A 25-digit decimal literal; bounds rounded up by 1e-24 relative, far
    beyond the reading of the literal into extended precision."""
    v = mp.mpf(x)
    if rounding_up:
        v = v * (1 + mp.mpf(10) ** -24)
    if v == 0:
        return "0.0L"
    return mp.nstr(v, 25, min_fixed=1, max_fixed=0).replace("e", "e") + "L"


def main():
    # The argument's consequences, checked on the exact coefficients.
    for n in range(EXACT):
        assert FABS[n].b < (IVM * IVR ** (-n)).a, n
    gamma = stirling(2 * TERMS)
    G = [F[2 * k] * P(k, 2 * k) for k in range(TERMS)]
    assert G == gamma[:TERMS], "g_k(0) are not Stirling's coefficients"

    rem = []
    for N in range(1, TERMS + 1):
        rem.append([up(series_bound(N, (i + 1) * RHO_STEP, 2 * N, 2 * N)) for i in range(RHO_BINS)])

    fifty = [ivq(Fraction(1, 50 ** k)) for k in range(TERMS)]
    # The Taylor coefficients of h_k at each centre c, d_km = sum_n h_kn
    # C(n, m) c^(n-m) (in mp; the terms past SHIFT_N are below 1e-50), and
    # Cauchy's bound on their rests: |h_k| <= Bh_k(R0) on |zeta| <= R0, so
    # |d_km| <= Bh_k(R0) / (R0 - |c|)^m and the rest after J powers at
    # |eta - c| <= RADIUS is below Bh_k(R0) q^J / (1 - q), q = RADIUS /
    # (R0 - |c|), at the best R0 of CAUCHY_R.
    bh = {(k, R0): series_bound(k, R0, 2 * k + 1, 2 * k + 1) for k in range(TERMS) for R0 in CAUCHY_R}
    h_mp = [[mp.mpf(c.numerator) / c.denominator
             for c in (F[n + 2 * k + 1] * P(k, n + 2 * k + 1) for n in range(SHIFT_N))]
            for k in range(TERMS)]

    def powers_for(k, c, weight):
        best = None
        for R0 in CAUCHY_R:
            q = ivq(RADIUS / (R0 - abs(c)))
            for j in range(1, 64):
                rest = weight * bh[(k, R0)] * q ** j / (1 - q)
                if below(rest, TARGET):
                    break
            assert below(rest, TARGET), (k, c)
            if best is None or j < best[0]:
                best = (j, rest)
        return best

    centres = [Fraction(2 * i - 51, 64) for i in range(SIGNED_BINS)]
    D = []        # D[i][k]: the coefficients d_km, m below the most powers any class takes
    J, J_rest, H_bin = [], [], []
    for a_min in A_CLASSES:
        weight = [ivq(Fraction(1, a_min ** k)) for k in range(TERMS)]
        J_c, rest_c, h_c = [], [], []
        for i, c in enumerate(centres):
            row, total = [], iv.mpf(0)
            for k in range(TERMS):
                j, rest = powers_for(k, c, weight[k])
                row.append(j)
                total += rest
            J_c.append(row)
            rest_c.append(up(total))
        J.append(J_c)
        J_rest.append(rest_c)
    # The classes' powers fall with a (their weights do), so the first takes the most.
    for a_row, b_row in zip(J, J[1:]):
        for ra, rb in zip(a_row, b_row):
            assert all(x >= y for x, y in zip(ra, rb)), (ra, rb)
    cm = [mp.mpf(c.numerator) / c.denominator for c in centres]
    for i in range(SIGNED_BINS):
        row = []
        for k in range(TERMS):
            row.append([mp.fsum(h_mp[k][n] * comb(n, m) * cm[i] ** (n - m)
                                for n in range(m, SHIFT_N))
                        for m in range(J[0][i][k])])
        D.append(row)
    ivr = ivq(RADIUS)
    for ci, a_min in enumerate(A_CLASSES):
        weight = [ivq(Fraction(1, a_min ** k)) for k in range(TERMS)]
        h_c = []
        for i in range(SIGNED_BINS):
            h_bin = iv.mpf(0)
            for k in range(TERMS):
                h_bin += weight[k] * sum((abs(iv.mpf(D[i][k][m])) * ivr ** m
                                          for m in range(J[ci][i][k])), iv.mpf(0))
            h_c.append(up(h_bin * (1 + iv.mpf(10) ** -20)))
        H_bin.append(h_c)

    g_abs = up(sum((fifty[k] * abs(ivq(G[k])) for k in range(TERMS)), iv.mpf(0)))
    g_abs_class = [up(sum((ivq(Fraction(1, a_min ** k)) * abs(ivq(G[k])) for k in range(TERMS)),
                          iv.mpf(0)))
                   for a_min in A_CLASSES]
    most = max(max(row) for rows in J for row in rows)
    assert most <= 12, most   # Uniform()'s evaluation takes at most 12
    h_abs = up(sum((fifty[k] * series_bound(k, Fraction(5, 2), 2 * k + 1, 2 * k + 1)
                    for k in range(TERMS)), iv.mpf(0)))
    # sup |h_k'| for |eta| <= 13/16: sum |f_n| P_k(n) (n-2k-1) r^(n-2k-2),
    # and P_k(n) (n - 2k - 1) = P_{k+1}(n).
    r = Fraction(13, 16)
    ivr = ivq(r)
    slope = iv.mpf(0)
    for k in range(TERMS):
        t = cauchy_tail(k + 1, r, EXACT, 2 * k + 2)
        for n in range(2 * k + 2, EXACT):
            t += FABS[n] * P(k + 1, n) * ivr ** (n - 2 * k - 2)
        slope += fifty[k] * t
    h_slope = up(slope)

    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, "uniform_coefficients.h")
    with io.StringIO() as out:
        w = out.write
        w("// The uniform expansion's coefficients and proved bounds, written by\n"
          "// make_uniform_coefficients.py (its docstring gives the argument).\n"
          "#pragma once\n\n#include \"real.h\"\n\n")
        w("inline constexpr int Uniform_Terms = %d;\n" % TERMS)
        w("inline constexpr int Uniform_Rho_Bins = %d;   // r = (i + 1) / 16\n" % RHO_BINS)
        w("inline constexpr int Uniform_Signed_Bins = %d;   // centre (2i - 51) / 64\n" % SIGNED_BINS)
        w("inline constexpr int Uniform_A_Classes = %d;\n" % len(A_CLASSES))
        w("inline constexpr int Uniform_Most_Powers = %d;\n\n" % most)
        w("// clang-format off\n")
        w("inline constexpr Extended Uniform_G[Uniform_Terms] = {\n")
        for c in G:
            w("    %s,\n" % literal(mp.mpf(c.numerator) / c.denominator, False))
        w("};\n\n")
        starts, flat = [], []
        for i in range(SIGNED_BINS):
            starts.append([])
            for k in range(TERMS):
                starts[i].append(len(flat))
                flat.extend(D[i][k])
        w("inline constexpr unsigned short "
          "Uniform_D_Start[Uniform_Signed_Bins][Uniform_Terms] = {\n")
        for row in starts:
            w("    {%s},\n" % ", ".join(str(x) for x in row))
        w("};\n\n")
        w("inline constexpr Extended Uniform_D[%d] = {\n" % len(flat))
        for i in range(SIGNED_BINS):
            for k in range(TERMS):
                w("    // centre %s, h_%d\n" % (centres[i], k))
                for v in D[i][k]:
                    w("    %s,\n" % literal(v, False))
        w("};\n\n")
        w("inline constexpr Extended Uniform_Rem[Uniform_Terms][Uniform_Rho_Bins] = {\n")
        for N, row in enumerate(rem, 1):
            w("    {  // N = %d\n" % N)
            for c in row:
                w("        %s,\n" % literal(c, True))
            w("    },\n")
        w("};\n\n")
        w("inline constexpr Extended Uniform_A_Class[Uniform_A_Classes] = {%s};\n\n"
          % ", ".join("%d.0L" % c for c in A_CLASSES))
        w("inline constexpr unsigned char "
          "Uniform_J[Uniform_A_Classes][Uniform_Signed_Bins][Uniform_Terms] = {\n")
        for c, rows in zip(A_CLASSES, J):
            w("    {  // a >= %d\n" % c)
            for row in rows:
                w("        {%s},\n" % ", ".join(str(j) for j in row))
            w("    },\n")
        w("};\n\n")
        for name, table in (("Uniform_J_Rest", J_rest), ("Uniform_H_Bin_Abs", H_bin)):
            w("inline constexpr Extended %s[Uniform_A_Classes][Uniform_Signed_Bins] = {\n" % name)
            for c, rows in zip(A_CLASSES, table):
                w("    {  // a >= %d\n" % c)
                for v in rows:
                    w("        %s,\n" % literal(v, True))
                w("    },\n")
            w("};\n\n")
        w("inline constexpr Extended Uniform_G_Abs_Class[Uniform_A_Classes] = {\n")
        for v in g_abs_class:
            w("    %s,\n" % literal(v, True))
        w("};\n\n")
        w("inline constexpr Extended Uniform_G_Abs = %s;\n" % literal(g_abs, True))
        w("inline constexpr Extended Uniform_H_Abs = %s;\n" % literal(h_abs, True))
        w("inline constexpr Extended Uniform_H_Slope = %s;\n" % literal(h_slope, True))
        w("// clang-format on\n")
        text = out.getvalue()
    if "--check" in sys.argv[1:]:
        sys.exit(0 if same_numbers(text, open(path).read()) else 1)
    with open(path, "w") as out:
        out.write(text)
    print("J at the top bin, a >= 50:", J[0][-1], "a >= %d:" % A_CLASSES[-1], J[-1][-1])
    print("coefficients:", sum(len(D[i][k]) for i in range(SIGNED_BINS) for k in range(TERMS)))
    print("Bg_N(2.375) for N = 10..16:", [mp.nstr(rem[N - 1][37], 3) for N in range(10, 17)])
    print("G_Abs", mp.nstr(g_abs, 6), "H_Abs", mp.nstr(h_abs, 6), "H_Slope", mp.nstr(h_slope, 6))


def same_numbers(made, committed):
    """Whether two headers hold the same numbers in the same order (to 1e-20
    relative: the literals' own digits), whatever their layout."""
    number = re.compile(r"(?<![\w.])[-+]?\d+(?:\.\d*)?(?:[eE][-+]?\d+)?L?")
    a = [x.rstrip("L") for x in number.findall(made)]
    b = [x.rstrip("L") for x in number.findall(committed)]
    if len(a) != len(b):
        print("the header holds %d numbers, the computation %d" % (len(b), len(a)))
        return False
    for i, (x, y) in enumerate(zip(a, b)):
        u, v = mp.mpf(x), mp.mpf(y)
        if abs(u - v) > abs(u) * mp.mpf(10) ** -20:
            print("number %d differs: computed %s, header %s" % (i, x, y))
            return False
    print("all %d numbers agree" % len(a))
    return True


if __name__ == "__main__":
    main()
