// What the command line reads besides the window's p and df, without Qt:
// the statistic x of --upper-tail, the fields of a --batch line, and the
// lists of a --table. Numbers are read by the window's own rules (Str_To_Real
// with the locale's separator, Read_Input's refusals), so a text means the
// same here as typed into the window.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "real.h"

struct Statistic_Input {
    Extended x;
    std::int32_t df;
};

// x as p is read, in its own range x >= 0, checked before df is read; then
// df as the Calculate command reads it (stored in Chi_DF). nullopt when
// either is refused.
std::optional<Statistic_Input> Read_Statistic(std::string_view x_text, std::string_view df_text,
                                              std::string_view sep);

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
// with a <= b, every df by the Calculate command's rules. nullopt when an
// item is refused or there is none.
std::optional<std::vector<DF_Range>> Read_DF_List(std::string_view text);

// Upper-tail probabilities separated by ";", spaces or tabs, and by "," too
// unless "," is the decimal separator; each p by the Calculate command's
// rules. nullopt when an item is refused or there is none.
std::optional<std::vector<Extended>> Read_P_List(std::string_view text, std::string_view sep);
