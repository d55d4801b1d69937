// The table of critical values shown when no other rows and columns are
// chosen, by `chisquare --table` and the distribution window's 分布表 tab:
// df 1 to 30, 40, 50, ..., 100; p = 0.995, 0.99, 0.975, 0.95, 0.9, 0.1,
// 0.05, 0.025, 0.01, 0.005 (the columns of the usual printed tables).
#pragma once

#include <string>
#include <string_view>

#include "number_input.h"  // DF_Range

inline constexpr DF_Range Default_Table_DF[] = {{1, 30},  {40, 40}, {50, 50}, {60, 60},
                                                {70, 70}, {80, 80}, {90, 90}, {100, 100}};

// As typed with "." for the decimal separator: each is read as the exact
// decimal it is.
inline constexpr std::string_view Default_Table_P[] = {"0.995", "0.99", "0.975", "0.95", "0.9",
                                                       "0.1",   "0.05", "0.025", "0.01", "0.005"};

// The lists as a user types them into the table's boxes: "1-30, 40, 50, ...,
// 100", and the probabilities separated by spaces with the decimal
// separator sep.
std::string Default_Table_DF_Text();
std::string Default_Table_P_Text(std::string_view sep);
