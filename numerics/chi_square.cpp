#include "chi_square.h"

#include <math.h>

#include <cmath>

#include "fp_checks.h"
#include "integrate.h"

std::int32_t Chi_DF = 0;

namespace {

// Gamma(df/2) 2^(df/2), each factor and the product checked for range.
Extended Normaliser()
{
    const Extended G = Gamma_Half(Chi_Half_DF());
    const Extended P = Power_Real(2.0L, Chi_Half_DF());
    return Chk(G * P);
}

}  // namespace

Extended Power_Real(Extended Base, Extended Exponent)
{
    return Chk_Exp(Chk(Exponent * Chk_Ln(Base)));
}

Extended Chi_Kernel(Extended x)
{
    const Extended a = Chi_Half_DF() - 1.0L;
    // The power factor alone must stay within range: the two factors are
    // computed apart and then multiplied.
    const Extended power = Power_Real(x, a);
    const Extended decay = Chk_Exp(-x / 2.0L);
    return Chk(power * decay);
}

Extended Gamma_Half(Extended x)
{
    // Gamma(x) = (x - 1) Gamma(x - 1) down to an argument in (0.25, 1.25],
    // where Gamma is 1 (at 1) or sqrt(pi) (at 1/2). The products are formed
    // from the bottom up, as the recursion would form them, but in a loop:
    // a recursion as deep as df/2 would exhaust the stack for large df.
    // Subtracting whole numbers from a value below 2^63 is exact, so the
    // arguments are those the recursion would see.
    Extended levels = 0.0L;
    if (x > 1.25L)
        levels = std::ceil(x - 1.25L);
    const Extended bottom = x - levels;
    Extended g = bottom > 0.75L ? 1.0L : Chk_Sqrt(Pi);
    for (Extended k = levels - 1.0L; k >= 0.0L; k -= 1.0L) {
        // The argument at this level is bottom + (levels - k); it multiplies
        // the value of the level below by itself minus 1.
        const Extended arg = x - k;
        g = Chk((arg - 1.0L) * g);
    }
    return g;
}

Extended Norm_Kernel(Extended x) { return Chk_Exp(-Chk(x * x) / 2.0L); }

Extended Log_Gamma(Extended x)
{
    // The reentrant form: lgammal writes the sign to the global signgam,
    // which two calculations on two threads would share.
    int sign;
    return lgammal_r(x, &sign);
}

Extended Log1p_Minus(Extended r)
{
    if (std::fabs(r) >= 0.25L)
        return std::log1p(r) - r;
    // log1p(r) = 2 atanh(u) with u = r / (2 + r), and r - 2u = r u: so
    // log1p(r) - r = -r u + 2 (u^3/3 + u^5/5 + ...), |u| < 0.15.
    const Extended u = r / (2.0L + r);
    const Extended u2 = u * u;
    Extended term = u * u2;
    Extended sum = 0.0L;
    for (int k = 3; k < 60; k += 2) {
        const Extended add = term / k;
        sum += add;
        if (std::fabs(add) <= std::fabs(sum) * 1e-21L)
            break;
        term *= u2;
    }
    return -r * u + 2.0L * sum;
}

Extended Stirling_Series(Extended n)
{
    const Extended w = 1.0L / (n * n);
    // 1/12, -1/360, 1/1260, -1/1680, 1/1188, -691/360360, 1/156 (Bernoulli).
    const Extended series =
        (1.0L / 12 -
         w * (1.0L / 360 -
              w * (1.0L / 1260 -
                   w * (1.0L / 1680 - w * (1.0L / 1188 - w * (691.0L / 360360 - w / 156.0L))))));
    return series / n;
}

namespace {

// ln Gamma(n + 1) - [(n + 1/2) ln n - n + ln(2 pi)/2], the error of
// Stirling's formula: its asymptotic series from n = 16 on, the difference
// itself below.
Extended Stirling_Error(Extended n)
{
    if (n < 16.0L)
        return Log_Gamma(n + 1.0L) - (n + 0.5L) * std::log(n) + n - 0.5L * std::log(Two_Pi);
    return Stirling_Series(n);
}

}  // namespace

Extended Chi_Log_Density(Extended x) { return Chi_Log_Density_DF(x, Chi_DF); }

Extended Chi_Log_Density_DF(Extended x, std::int32_t df)
{
    // f(x) = (x/2)^n e^(-x/2) / (2 Gamma(n + 1)) with n = df/2 - 1. Its
    // logarithm is the sum of terms of the size of n ln x, which for large
    // df cancel to a small result; written with Stirling's formula as
    //   -Stirling_Error(n) - d - ln(2 pi n)/2 - ln 2,
    //   d = n ln(2n/x) + x/2 - n = -n (log1p(r) - r), r = (x - 2n)/(2n),
    // the large terms cancel in the formula instead (Loader's saddle-point
    // form), and d carries the error of one rounding of r.
    const Extended n = static_cast<Extended>(df) / 2.0L - 1.0L;
    if (n < 0)
        return -x / 2.0L - 0.5L * std::log(Two_Pi * x);
    if (n == 0)
        return -x / 2.0L - std::log(2.0L);
    const Extended two_n = 2.0L * n;
    const Extended r = (x - two_n) / two_n;
    // Far below the mode r nears -1 and may round to it; there d is large
    // and its direct form loses nothing that matters.
    const Extended d = r > -0.5L ? -n * Log1p_Minus(r)
                                 : n * (std::log(two_n) - std::log(x)) + x / 2.0L - n;
    return -Stirling_Error(n) - d - 0.5L * std::log(Two_Pi * n) - std::log(2.0L);
}

Extended Cum_Chi_Dist(Extended x)
{
    if (!(x > 0.0L))
        return 0.0L;
    if (Chi_DF <= 1) {
        // One degree of freedom integrates the normal density over
        // [-sqrt x, sqrt x]: the chi-square density x^(-1/2) is singular at 0.
        const Extended r = Chk_Sqrt(x);
        const Extended I = Integrate(Norm_Kernel, -r, r);
        return Chk_Div(I, Chk_Sqrt(Two_Pi));
    }
    const Extended I = Integrate_Split(Chi_Kernel, 0.0L, x);
    return Chk_Div(I, Normaliser());
}

Extended DCum_Chi_Dist(Extended x)
{
    if (!(x > 0.0L))
        throw Calc_Error(Fault::Invalid_Value);
    const Extended GP = Normaliser();
    return Chk_Div(Chi_Kernel(x), GP);
}
