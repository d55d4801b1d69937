#!/usr/bin/env python3
"""Checks the large-a quantile start of engine.cpp (Inversion_Start) with
mpmath: the series of lambda - 1 in eta against its defining equation, and
the whole start (eta0 + e1/a + e2/a^2 + e3/a^3, then lambda) against the
root of Q(a, y) = q found at 60 digits. Prints the largest errors; the
start needs no bound, so this is a check of the coefficients and of the
accuracy the comment states, not a proof."""
from mpmath import mp, mpf, lambertw, exp, log, sqrt, erfc, gammainc

mp.dps = 80
F = mpf

# Maclaurin coefficients as written in engine.cpp.
E1 = [F(-1)/3, F(1)/36, F(1)/1620, F(-7)/6480, F(5)/18144, F(-11)/382725, F(-101)/16329600,
      F(37)/9797760, F(-454973)/498845952000, F(1231)/15913705500, F(2745493)/84737299046400,
      F(-2152217)/127673385840000, F(119937661)/30505427656704000]
E2 = [F(-7)/405, F(-7)/2592, F(533)/204120, F(-1579)/2099520, F(109)/1749600,
      F(10217)/251942400]
E3 = [F(449)/102060, F(-63149)/20995200, F(29233)/36741600, F(346793)/5290790400,
      F(-18442139)/130947062400]
MU = [F(0), F(1), F(1)/3, F(1)/36, F(-1)/270, F(1)/4320, F(1)/17010, F(-139)/5443200,
      F(1)/204120, F(-571)/2351462400, F(-281)/1515591000, F(163879)/2172751257600,
      F(-5221)/354648294000, F(5246819)/10168475885568000, F(5459)/7447614174000]


def poly(c, t):
    return sum(ci * t**i for i, ci in enumerate(c))


def lam_of_eta(e):
    """lambda with lambda - 1 - ln lambda = e^2/2, lambda - 1 of e's sign."""
    return -lambertw(-exp(-1 - e * e / 2), -1 if e > 0 else 0).real


def eta_of_x(y, a):
    lam = y / a
    v = sqrt(2 * (lam - 1 - log(lam)))
    return v if lam > 1 else -v


def root_eta(a, eta0, guess):
    """The eta of the y with Q(a, y) = erfc(eta0 sqrt(a/2))/2, by the secant
    method on the logarithm of the smaller tail."""
    if eta0 > 0:
        t = erfc(eta0 * sqrt(a / 2)) / 2
        f = lambda e: log(gammainc(a, a * lam_of_eta(e), mp.inf, regularized=True)) - log(t)
    else:
        t = erfc(-eta0 * sqrt(a / 2)) / 2
        f = lambda e: log(gammainc(a, 0, a * lam_of_eta(e), regularized=True)) - log(t)
    x0, x1 = guess, guess + F(10)**-7
    f0, f1 = f(x0), f(x1)
    for _ in range(60):
        if f1 == f0 or abs(x1 - x0) < F(10)**-50:
            break
        x0, f0, x1 = x1, f1, x1 - f1 * (x1 - x0) / (f1 - f0)
        f1 = f(x1)
    return x1


def main():
    worst = max(abs(poly(MU, e) - (lam_of_eta(e) - 1)) / abs(lam_of_eta(e) - 1)
                for e in [F(k) / 100 for k in range(-85, 86) if k != 0])
    print(f"lambda - 1 by its series, |eta| <= 0.85: largest relative error {float(worst):.2e}")
    for a in [F(50), F(100), F(500), F(5000)]:
        worst_eta = worst_x = F(0)
        for k in range(-16, 17):
            eta0 = F(k) / 20
            if eta0 == 0:
                eta0 = F(1) / 1000
            eta = eta0 + (poly(E1, eta0) + (poly(E2, eta0) + poly(E3, eta0) / a) / a) / a
            x_start = 2 * a * (1 + poly(MU, eta))
            exact = root_eta(a, eta0, eta)
            x_exact = 2 * a * lam_of_eta(exact)
            worst_eta = max(worst_eta, abs(eta - exact))
            worst_x = max(worst_x, abs(x_start / x_exact - 1))
        print(f"a = {int(a)}, |eta0| <= 0.8: eta within {float(worst_eta):.2e}, "
              f"x within {float(worst_x):.2e} relative")


if __name__ == "__main__":
    main()
