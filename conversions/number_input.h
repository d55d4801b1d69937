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
#include <string>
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

// Degrees of freedom any finite real > 0: a whole number by Read_Degrees's
// rules (hexadecimal too), or a decimal by Str_To_Real's grammar with the
// locale's separator ("2.5", "1e-3", "3.7E11"). A decimal that reads as 0
// (below the extended range) is refused: no df there is an extended number.
std::optional<Extended> Read_Real_Degrees(std::string_view text, std::string_view sep);

// An item of a list of real df: a whole range (Read_DF_List's items), or one
// df that is not a whole number by Read_Degrees's rules, kept as typed so
// that it can be read exactly.
struct DF_Item {
    DF_Range range{0, -1};  // empty for a real df
    std::string_view real;  // the real df as typed (a view of the list)
    Extended value = 0;     // and its nearest extended value
    bool Is_Real() const { return !real.empty(); }
};

// Items separated by ";", spaces or tabs, and by "," too unless "," is the
// decimal separator (as Read_P_List's); each a whole df, a range "a-b" of
// whole df with a <= b, or a real df by Read_Real_Degrees. nullopt when an
// item is refused or there is none.
std::optional<std::vector<DF_Item>> Read_Real_DF_List(std::string_view text, std::string_view sep);

// The items of a list of probabilities, separated as Read_P_List separates
// them, unchecked (for a reader that takes each as typed).
std::vector<std::string_view> Split_P_List(std::string_view text, std::string_view sep);
