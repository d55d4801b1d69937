#include "upper_tail.h"

#include <limits>

#include "calc_error.h"
#include "chi_square.h"
#include "critical_value.h"

Extended Upper_Tail_Probability(Extended x)
{
    if (!(x > 0))
        return 1.0L;
    const Extended mode = static_cast<Extended>(Chi_DF) - 2.0L;
    const Extended Q = x > mode && x > 0 ? Upper_Chi_Tail(x) : 1.0L - Cum_Chi_Dist(x);
    if (Q < std::numeric_limits<Extended>::min())
        throw Calc_Error(Fault::Q_Too_Small);
    return Q;
}
