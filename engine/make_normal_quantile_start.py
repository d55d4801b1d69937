#!/usr/bin/env python3
"""Writes the coefficients of Normal_Upper_Quantile's start (engine.cpp).

The normal upper quantile z(t) (Phi-bar(z) = t, t <= 1/2) as a function of
w = sqrt(-2 ln t), by rational functions of degree (5, 5) on three pieces
of w: [sqrt(2 ln 2), 2.28] (t from 1/2 to 0.075), [2.28, 8] (to 1e-14) and
[8, 151] (to below the extended range). Each is a linearised least-squares
fit, P(w) - z Q(w) = 0 at 60 to 80 Chebyshev points, of mpmath's z (the root
of ln(erfc(z/sqrt 2)/2) = ln t at 40 digits). The start needs no bound (the
quantile's iteration bounds every root from its residual); the script
prints the largest error on 300 points per piece, relative to max(|z|,
1e-3): about 5e-12, 5e-12 and 5e-9. Every Q printed has positive
coefficients, so no piece has a pole for w > 0.

Run once: python3 engine/make_normal_quantile_start.py
"""
from mpmath import mp, mpf, erfc, sqrt, log, findroot, matrix, qr_solve, cos, pi

mp.dps = 40


def z_of(log_t):
    w = sqrt(-2 * log_t)
    # A&S 26.2.23 as the root finder's start
    z0 = w - (mpf('2.515517') + w * (mpf('0.802853') + w * mpf('0.010328'))) / (
        1 + w * (mpf('1.432788') + w * (mpf('0.189269') + w * mpf('0.001308'))))
    return findroot(lambda z: log(erfc(z / sqrt(2)) / 2) - log_t, z0)


def ratio(P, Q, w):
    p = mpf(0)
    for c in reversed(P):
        p = p * w + c
    q = mpf(0)
    for c in reversed(Q):
        q = q * w + c
    return p / q


def piece(lo, hi, K, relative):
    ws = [lo + (hi - lo) * (1 + cos(pi * (i + mpf(0.5)) / K)) / 2 for i in range(K)]
    zs = [z_of(-w * w / 2) for w in ws]
    rows, rhs = [], []
    for w, z in zip(ws, zs):
        wt = 1 / z if relative else 1
        rows.append([w**i * wt for i in range(6)] + [-z * w**j * wt for j in range(1, 6)])
        rhs.append(z * wt)
    c, _ = qr_solve(matrix(rows), matrix(rhs))
    P = [c[i] for i in range(6)]
    Q = [mpf(1)] + [c[5 + j] for j in range(1, 6)]
    err = mpf(0)
    for i in range(300):
        w = lo + (hi - lo) * i / 299
        z = z_of(-w * w / 2)
        err = max(err, abs(ratio(P, Q, w) - z) / max(abs(z), mpf('1e-3')))
    return P, Q, err


pieces = [(sqrt(2 * log(2)), mpf('2.28'), 60, False), (mpf('2.28'), mpf(8), 80, True),
          (mpf(8), mpf(151), 80, True)]
for lo, hi, K, relative in pieces:
    P, Q, err = piece(lo, hi, K, relative)
    print(f"// w in [{mp.nstr(lo, 8)}, {mp.nstr(hi, 8)}]: largest error {mp.nstr(err, 3)}")
    print("{{" + ", ".join(mp.nstr(c, 21) + "L" for c in P) + "},")
    print(" {" + ", ".join(mp.nstr(c, 21) + "L" for c in Q) + "}},")
