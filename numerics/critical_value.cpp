#include "critical_value.h"

#include "chi_reference.h"
#include "chi_square.h"

Extended Chi_Critical_Value(Extended p, Solve_Trace* trace)
{
    const Extended target = 1.0L - p;
    Start_Hint hint;
    hint.guess = Chi_Start_Guess;
    hint.limit = Chi_Search_Limit();
    Extended x;
    Newton_Raphson(x, Cum_Chi_Dist, DCum_Chi_Dist, target, Solver_Tolerance, hint, trace);
    return x;
}
