// The module's one exported name: the table of the arbiter's functions,
// which the module holds with Arb, FLINT and GMP behind them.
#include "arbiter_module.h"

extern "C" __attribute__((visibility("default"))) const Arbiter_Table chisquare_arbiter_table = {
    Arbiter_Table_Version,   sizeof(Arbiter_Table), &Exact_From_Extended,    &Arbiter_Tail_Sign,
    &Arbiter_Interval_Sign,  &Arbiter_Tail_Label,   &Arbiter_Interval_Label, &Arbiter_Density_Label,
    &Arbiter_Quantile_Label, &Arbiter_Log_Tail,
};
