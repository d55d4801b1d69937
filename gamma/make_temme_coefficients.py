#!/usr/bin/python3
"""Taylor coefficients of the coefficients C_k(eta) of Temme's uniform
expansion of the incomplete gamma function ratio,

    Q(a, y) = erfc(eta sqrt(a/2)) / 2 + exp(-a eta^2/2) / sqrt(2 pi a) sum_k C_k(eta) a^-k,
    eta^2 / 2 = mu - ln(1 + mu),  mu = y/a - 1,  sign(eta) = sign(mu)

(N. M. Temme, "The asymptotic expansion of the incomplete gamma functions",
SIAM J. Math. Anal. 10, 1979; also Gil, Segura and Temme, ACM TOMS 38, 2012),
from the recursion
    C_0 = 1/mu - 1/eta,   C_k = (1/eta) C_{k-1}'(eta) + (-1)^k g_k / mu,
where Gamma(a) ~ sqrt(2 pi / a) (a/e)^a sum g_k a^-k (Stirling's series).
Everything is exact rational arithmetic on Laurent series in eta; the poles
of the two terms cancel exactly. Writes temme_coefficients.h beside itself.

Run once:  /usr/bin/python3 gamma/make_temme_coefficients.py
"""

import os
from fractions import Fraction
from math import comb

K = 12          # C_0 .. C_11
J = 40          # eta^0 .. eta^(J-1) of each
N = J + 2 * K + 4


def bernoulli(n):
    B = [Fraction(1)]
    for m in range(1, n + 1):
        B.append(-sum(comb(m + 1, j) * B[j] for j in range(m)) / Fraction(m + 1))
    return B


def stirling_g(k_max):
    """g_0 .. g_kmax: exp(sum_n B_2n / (2n (2n-1)) a^(1-2n)) expanded in 1/a."""
    B = bernoulli(k_max + 2)
    L = [Fraction(0)] * (k_max + 1)
    for n in range(1, k_max + 1):
        if 2 * n - 1 <= k_max:
            L[2 * n - 1] = B[2 * n] / (2 * n * (2 * n - 1))
    g = [Fraction(1)] + [Fraction(0)] * k_max
    for k in range(1, k_max + 1):
        g[k] = sum(j * L[j] * g[k - j] for j in range(1, k + 1)) / k
    return g


def mul(p, q, n):
    out = [Fraction(0)] * n
    for i, a in enumerate(p[:n]):
        if a:
            for j, b in enumerate(q[: n - i]):
                out[i + j] += a * b
    return out


def mu_series(n):
    """mu = sum m_i eta^i with mu - ln(1 + mu) = eta^2/2, m_1 = 1 (mu ~ eta)."""
    m = [Fraction(0), Fraction(1)] + [Fraction(0)] * (n - 2)
    for i in range(2, n):
        # Coefficient of eta^(i+1) of F(mu) = sum_{r>=2} (-1)^r mu^r / r with m_i = 0;
        # m_i enters it as m_i (from mu^2/2), so m_i is minus that coefficient.
        m[i] = Fraction(0)
        total = Fraction(0)
        power = m[:]
        for r in range(2, i + 2):
            power = mul(power, m, i + 2) if r > 2 else mul(m, m, i + 2)
            total += Fraction((-1) ** r, r) * power[i + 1]
        m[i] = -total
    return m


def inverse(w, n):
    """1/w for a power series w with w[0] != 0."""
    out = [Fraction(0)] * n
    out[0] = 1 / w[0]
    for i in range(1, n):
        out[i] = -sum(w[j] * out[i - j] for j in range(1, i + 1)) / w[0]
    return out


def main():
    m = mu_series(N + 2)
    w = m[1:]                       # mu = eta w(eta)
    inv_w = inverse(w, N)           # 1/mu = (1/eta) inv_w
    g = stirling_g(K)
    # Laurent series as dicts power -> coefficient.
    inv_mu = {i - 1: c for i, c in enumerate(inv_w)}
    C = dict(inv_mu)
    C[-1] -= 1
    C = {p: c for p, c in C.items() if c}
    assert min(C) >= 0
    top = N - 2
    rows = []
    for k in range(K):
        if k > 0:
            nxt = {}
            for p, c in C.items():
                if p >= 1 and p - 2 < top:
                    nxt[p - 2] = nxt.get(p - 2, 0) + p * c
            for p, c in inv_mu.items():
                if p < top:
                    nxt[p] = nxt.get(p, 0) + (-1) ** k * g[k] * c
            C = {p: c for p, c in nxt.items() if c}
            assert min(C) >= 0, "pole left in C_%d" % k
        top -= 2
        assert top >= J
        rows.append([C.get(j, Fraction(0)) for j in range(J)])
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "temme_coefficients.h"), "w") as f:
        f.write("// Taylor coefficients in eta of the coefficients C_k(eta) of Temme's uniform\n"
                "// expansion of the incomplete gamma ratio, from exact rational series\n"
                "// (written by make_temme_coefficients.py; 25 significant digits each).\n"
                "#pragma once\n\n#include \"real.h\"\n\n")
        f.write("inline constexpr int Temme_Terms = %d;\n" % K)
        f.write("inline constexpr int Temme_Powers = %d;\n\n" % J)
        f.write("// clang-format off\n")
        f.write("inline constexpr Extended Temme_D[Temme_Terms][Temme_Powers] = {\n")
        for k, row in enumerate(rows):
            f.write("    {  // C_%d\n" % k)
            for j, c in enumerate(row):
                f.write("        %sL,\n" % fmt(c))
            f.write("    },\n")
        f.write("};\n// clang-format on\n")
    print("C_k(0):", [str(r[0]) for r in rows[:5]])


def fmt(c):
    if c == 0:
        return "0.0"
    from decimal import Decimal, getcontext
    getcontext().prec = 25
    d = Decimal(c.numerator) / Decimal(c.denominator)
    return format(d, ".24e")


if __name__ == "__main__":
    main()
