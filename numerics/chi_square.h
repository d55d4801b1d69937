// The chi-square distribution for a whole number of degrees of freedom:
// P(X <= x) as the integral of the density from 0 (df = 1: of the normal
// density over [-sqrt x, sqrt x]) divided by Gamma(df/2) 2^(df/2).
#pragma once

#include <cstdint>

#include "real.h"

// The degrees of freedom, read by the functions of the distribution below;
// written only by the Calculate command.
extern std::int32_t Chi_DF;

// df/2 is always the extended value of the setting divided by 2.
inline Extended Chi_Half_DF() { return static_cast<Extended>(Chi_DF) / 2.0L; }

// The 80-bit values nearest to pi and to 2 pi (the second exactly twice the
// first); their square roots are taken at each use.
inline constexpr Extended Pi = 3.14159265358979323846264338327950288L;
inline constexpr Extended Two_Pi = 6.28318530717958647692528676655900577L;

// Plain functions of their arguments:
Extended Power_Real(Extended Base, Extended Exponent);  // exp(Exponent ln Base)
Extended Gamma_Half(Extended x);                        // Gamma(x) for x = 1/2, 1, 3/2, ...
Extended Norm_Kernel(Extended x);                       // e^(-x^2/2)
Extended Log_Gamma(Extended x);                         // ln Gamma(x), x > 0
// ln Gamma(n + 1) - [(n + 1/2) ln n - n + ln(2 pi)/2] for n >= 16, by
// Stirling's asymptotic series (Bernoulli numbers, to the term in n^-13;
// its remainder is below the first term left out, 3617/(122400 n^15):
// 2.56e-20 at n = 16, below 1e-20 only from n = 18).
Extended Stirling_Series(Extended n);
// log(1 + r) - r for r > -1, without the cancellation of the direct form
// near 0.
Extended Log1p_Minus(Extended r);

// For Chi_DF degrees of freedom:
Extended Chi_Kernel(Extended x);     // x^(df/2 - 1) e^(-x/2), x > 0
Extended Cum_Chi_Dist(Extended x);   // P(X <= x)
Extended DCum_Chi_Dist(Extended x);  // the density at x > 0, as the quotient of
                                     // the kernel and Gamma(df/2) 2^(df/2), each
                                     // of which must stay within range

// ln of the density at x > 0, formed in logarithms so that no factor leaves
// the range: for the tails, where the density itself may be far below the
// smallest extended number or its factors above the largest.
Extended Chi_Log_Density(Extended x);
// The same for df degrees of freedom given as the argument (Chi_DF is not
// read): the same value, bit for bit, as Chi_Log_Density with Chi_DF = df.
Extended Chi_Log_Density_DF(Extended x, std::int32_t df);
