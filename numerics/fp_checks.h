// Floating-point conditions as errors: overflow, division by zero and an
// invalid operation end the calculation at the operation that causes them;
// underflow and inexact results pass silently. Each helper performs one
// operation on finite operands and inspects its result, so no infinity or
// NaN ever reaches the next operation.
#pragma once

#include <cmath>

#include "calc_error.h"
#include "real.h"

[[noreturn]] void Raise_Overflow();
[[noreturn]] void Raise_Zero_Divide();
[[noreturn]] void Raise_Invalid_Op();

// With finite operands a sum, difference or product can only fail by
// overflowing, so a non-finite result means overflow.
inline Extended Chk(Extended r)
{
    if (!std::isfinite(r)) [[unlikely]]
        Raise_Overflow();
    return r;
}

inline Extended Chk_Div(Extended a, Extended b)
{
    if (b == 0) [[unlikely]] {
        if (a == 0)
            Raise_Invalid_Op();
        Raise_Zero_Divide();
    }
    return Chk(a / b);
}

inline Extended Chk_Exp(Extended y) { return Chk(std::exp(y)); }

inline Extended Chk_Ln(Extended y)
{
    if (y <= 0) [[unlikely]] {
        if (y == 0)
            Raise_Zero_Divide();
        Raise_Invalid_Op();
    }
    return std::log(y);
}

inline Extended Chk_Sqrt(Extended y)
{
    if (y < 0) [[unlikely]]
        Raise_Invalid_Op();
    return std::sqrt(y);
}
