// The table's lists as typed: degrees of freedom and ranges "1-30, 40, 50",
// probabilities "0.1 0.05 0.01". Each number is read as the window reads
// one (Str_To_Int, Str_To_Real with the locale's separator).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "real.h"

struct DF_Span {
    std::int32_t first;
    std::int32_t last;
};

// Items separated by ",", ";", spaces or tabs; each a df from 1 to
// 2147483647 or a range "a-b" with a <= b. nullopt when an item is refused
// or there is none.
std::optional<std::vector<DF_Span>> Read_DF_Items(std::string_view text);

// Probabilities strictly between 0 and 1, separated by ";", spaces or tabs,
// and by "," too unless "," is the decimal separator. nullopt when an item
// is refused or there is none.
std::optional<std::vector<Extended>> Read_P_Items(std::string_view text, std::string_view sep);

// The number of degrees of freedom the spans hold.
std::int64_t DF_Count(const std::vector<DF_Span>& spans);
