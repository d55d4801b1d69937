// ln Gamma for real a > 0, and ln(1 + r) - r, each with a proved bound on
// its error; the constants of the fast tails. No global state.
//
// The bounds count every rounding of the extended format (unit roundoff
// U = 2^-64) and take the library's logl, log1pl, expl and expm1l as within
// 2 units in the last place of the exact value (Lib_Error relative), its
// erfcl within 8; the verification program (verify_bounds.cpp) checks the
// results against ball arithmetic.
#pragma once

#include <limits>

#include "real.h"

// In a namespace of their own: the window's chi_square.h has a Log_Gamma,
// a Log1p_Minus and the constants too.
namespace special {

inline constexpr Extended U = 0x1p-64L;
inline constexpr Extended Lib_Error = 4 * U;  // 2 ulp, relative
inline constexpr Extended Inf = std::numeric_limits<Extended>::infinity();

// Each the extended number nearest to the constant (so within U of it,
// relative).
inline constexpr Extended Pi = 3.14159265358979323846264338327950288L;
inline constexpr Extended Two_Pi = 6.28318530717958647692528676655900577L;
inline constexpr Extended Sqrt_Pi = 1.77245385090551602729816748334114518L;
inline constexpr Extended Ln_2 = 0.693147180559945309417232121458176568L;
inline constexpr Extended Half_Ln_Two_Pi = 0.918938533204672741780329736405617640L;

struct Bounded {
    Extended value;
    Extended error;  // an absolute bound on |value - exact|
};

// ln(1 + r) - r for r > -1 (the error bound is absolute).
Bounded Log1p_Minus(Extended r);

// The coefficients B_2k / (2k (2k - 1)) of Stirling's series, k = 1 to 8,
// signed, each the extended number nearest to it, and the sum of the first n
// terms in w = 1/a^2 by Horner's rule, sum_k c_k w^(k-1) (sigma(a) is that
// times 1/a).
inline constexpr Extended Stirling_Coefficients[8] = {
    1.0L / 12,   -1.0L / 360,      1.0L / 1260, -1.0L / 1680,
    1.0L / 1188, -691.0L / 360360, 1.0L / 156,  -3617.0L / 122400};
inline Extended Stirling_Sum(Extended w, int n)
{
    Extended q = Stirling_Coefficients[n - 1];
    for (int k = n - 2; k >= 0; --k)
        q = Stirling_Coefficients[k] + w * q;
    return q;
}

// Stirling's correction sigma(a) = ln Gamma(a) - [(a - 1/2) ln a - a + ln(2 pi)/2]
// = ln Gamma(a + 1) - [(a + 1/2) ln a - a + ln(2 pi)/2], for a >= 16.
Bounded Stirling_Correction(Extended a);

// ln Gamma(1 + a) for a >= 0 (finite), and ln Gamma(a) for a > 0.
Bounded Log_Gamma_Plus_One(Extended a);
Bounded Log_Gamma(Extended a);

}  // namespace special
