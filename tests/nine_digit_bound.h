// How far the value read back from a 9-digit text of x may lie from x. The
// text is rounded from the 18-digit decimal of x, not from x itself, so the
// half unit of the 9th digit widens by a half unit of the 18th; reading the
// text back rounds once more, by up to half a step of the extended format.
#pragma once

#include <cmath>
#include <limits>

#include "real.h"

// The decimal exponent e with 10^e <= x < 10^(e+1), for finite x > 0.
inline int Decimal_Exponent(Extended x)
{
    int e = static_cast<int>(std::floor(std::log10(x)));
    while (e > -4960 && std::pow(10.0L, static_cast<Extended>(e)) > x)
        --e;
    while (std::pow(10.0L, static_cast<Extended>(e + 1)) <= x)
        ++e;
    return e;
}

// True when y is within half a unit of the 9th significant digit of x (with
// the widening above). Both finite and positive.
inline bool Within_Nine_Digits(Extended x, Extended y)
{
    const Extended unit9 = std::pow(10.0L, static_cast<Extended>(Decimal_Exponent(x) - 8));
    const Extended top = std::fmax(x, y);
    const Extended step = std::nextafter(top, std::numeric_limits<Extended>::infinity()) - top;
    return std::fabs(y - x) <= unit9 * (0.5L + 0.5e-9L) + step;
}

// 9 digits of the largest extended value round up past it: from about
// 1.189731494999999995e4932 on (where the 18-digit decimal reaches
// ...149500000000) the text names a number beyond the range. Values below
// this bound read back.
inline constexpr Extended Nine_Digit_Top = 1.18973149499999999e4932L;
