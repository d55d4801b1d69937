// Interim: the engine's answers from the window's calculation, one at a time
// under a lock (it reads Chi_DF). Replaced by the fast engine.
#include "engine.h"

#include <cmath>
#include <mutex>

#include "calc_error.h"
#include "chi_square.h"
#include "critical_value.h"
#include "tails.h"
#include "upper_tail.h"

namespace {
std::mutex Lock;
}

Extended Chi2_Upper_Probability(Extended x, std::int32_t df)
{
    const std::lock_guard<std::mutex> held(Lock);
    Chi_DF = df;
    return Upper_Tail_Probability(x);
}

Extended Chi2_Lower_Probability(Extended x, std::int32_t df)
{
    if (!(x > 0))
        return 0;
    const std::lock_guard<std::mutex> held(Lock);
    Chi_DF = df;
    return Chi_Lower_Tail(x);
}

Extended Chi2_Interval_Probability(Extended a, Extended b, std::int32_t df)
{
    return Chi2_Lower_Probability(b, df) - Chi2_Lower_Probability(a, df);
}

Extended Chi2_Upper_Quantile(Extended p, std::int32_t df)
{
    const std::lock_guard<std::mutex> held(Lock);
    Chi_DF = df;
    return Chi_Critical_Value(p);
}

Extended Chi2_Lower_Quantile(Extended p, std::int32_t df)
{
    const std::lock_guard<std::mutex> held(Lock);
    Chi_DF = df;
    return Chi_Critical_Value(1.0L - p);
}
