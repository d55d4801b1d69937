// Numbers as the command line and the distribution window read them:
// probabilities, statistics and degrees of freedom by the calculator's
// grammar (Str_To_Real with the locale's separator, Str_To_Int), the fields
// of a --batch line, and lists of df and p for a table. The ranges are
// those of the engine (engine.h): any df from 1 up, and p down to the
// smallest normal extended value (the calculator's window also refuses p
// where 1 - p rounds to 1).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "real.h"

// A probability p with 0 < p < 1, at least the smallest normal extended
// value (below it p carries fewer than 64 bits).
std::optional<Extended> Read_Probability(std::string_view text, std::string_view sep);

// A statistic x >= 0.
std::optional<Extended> Read_Statistic(std::string_view text, std::string_view sep);

// Degrees of freedom by the Calculate command's rules, 1 or more.
std::optional<std::int32_t> Read_Degrees(std::string_view text);

// The fields of a line, separated by runs of spaces and tabs.
std::vector<std::string_view> Split_Fields(std::string_view line);

// A line of spaces and tabs only, or none at all.
bool Is_Blank(std::string_view line);

// The degrees of freedom first to last.
struct DF_Range {
    std::int32_t first;
    std::int32_t last;
};

// Items separated by ",", ";", spaces or tabs; each a df or a range "a-b"
// with a <= b. nullopt when an item is refused or there is none.
std::optional<std::vector<DF_Range>> Read_DF_List(std::string_view text);

// How many degrees of freedom the ranges hold.
std::int64_t DF_Count(const std::vector<DF_Range>& ranges);

// Probabilities separated by ";", spaces or tabs, and by "," too unless ","
// is the decimal separator. nullopt when an item is refused or there is
// none.
std::optional<std::vector<Extended>> Read_P_List(std::string_view text, std::string_view sep);
