// The input stage of the Calculate command: p is read and checked before the
// degrees of freedom are read; df is stored in Chi_DF before it is checked,
// so a refused df below 1 is still left there. The numerics read the degrees
// of freedom from Chi_DF; df here is the same value, for the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "real.h"

struct Calc_Input {
    Extended p;
    std::int32_t df;
};

// nullopt when p does not read, when 1 - p is not strictly between 0 and 1
// (which refuses every p at or below 2^-65, where 1 - p rounds to 1), when
// df does not read, or when df is below 1.
std::optional<Calc_Input> Read_Input(std::string_view p_text, std::string_view df_text,
                                     std::string_view sep);
