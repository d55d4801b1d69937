#include "upper_tail.h"

#include <cmath>
#include <limits>

#include "calc_error.h"
#include "tails.h"

Extended Upper_Tail_Probability(Extended x)
{
    if (!(x > 0))
        return 1.0L;
    // Decided on the logarithm: the value itself may lie below the range.
    static const Extended Log_Min = std::log(std::numeric_limits<Extended>::min());
    const Extended log_Q = Chi_Log_Upper_Tail(x);
    if (!(log_Q >= Log_Min))
        throw Calc_Error(Fault::Q_Too_Small);
    return std::exp(log_Q);
}
