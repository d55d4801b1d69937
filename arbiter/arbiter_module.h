// The arbiter as a module of its own (libchisquare-arbiter.so, built from
// arbiter_module.cpp), for the command, which opens it only when a question
// needs it (cli/arbiter_loader.cpp): the functions of arbiter.h in one table
// the module exports by name. The command and the module are built from
// the same tree; the version and the size tell a module of another build.
#pragma once

#include <cstddef>

#include "arbiter.h"

inline constexpr unsigned Arbiter_Table_Version = 1;
inline constexpr const char* Arbiter_Table_Symbol = "chisquare_arbiter_table";
inline constexpr const char* Arbiter_Module_File = "libchisquare-arbiter.so";

struct Arbiter_Table {
    unsigned version;
    std::size_t size;
    decltype(&Exact_From_Extended) exact_from_extended;
    decltype(&Arbiter_Tail_Sign) tail_sign;
    decltype(&Arbiter_Interval_Sign) interval_sign;
    decltype(&Arbiter_Tail_Label) tail_label;
    decltype(&Arbiter_Interval_Label) interval_label;
    decltype(&Arbiter_Density_Label) density_label;
    decltype(&Arbiter_Quantile_Label) quantile_label;
    decltype(&Arbiter_Log_Tail) log_tail;
};
