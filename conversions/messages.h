// What the user reads when a calculation does not give a value: the one
// message of refused input, and the text of the report of an error that the
// calculation raised. Shared by the window and the command line.
#pragma once

#include <string>
#include <string_view>

inline constexpr const char* Input_Fault_Text = "設定された値が不適切です";

// The message (UTF-8) with a full stop added when it is not empty and its
// last character comes after "." in character-code order.
std::string Error_Report_Text(std::string_view message);
