#include "stat_engine.h"

#include "calc_error.h"
#include "engine.h"

namespace {

struct Tail_Value {
    Extended value = 0;
    bool below_range = false;
};

Tail_Value Tail(Extended x, std::int32_t df, bool upper)
{
    try {
        return {upper ? Chi2_Upper_Probability(x, df) : Chi2_Lower_Probability(x, df), false};
    } catch (const Calc_Error& e) {
        if (e.kind() == Fault::Q_Too_Small || e.kind() == Fault::Lower_Too_Small)
            return {0, true};
        throw;
    }
}

}  // namespace

P_Value Tail_Of_Bracket(Extended lo, Extended hi, std::int32_t df, bool upper, int digits)
{
    // The engine's labels are certified at 9 digits.
    (void)digits;
    const Tail_Value a = Tail(lo, df, upper);
    const Tail_Value b = lo == hi ? a : Tail(hi, df, upper);
    P_Value out;
    // The upper tail falls with x: its value at x lies between b and a.
    const Tail_Value& near = upper ? b : a;
    out.value = near.value;
    if (a.below_range || b.below_range) {
        out.below_range = a.below_range && b.below_range;
        out.certified = out.below_range;
        if (!out.below_range)
            out.label = Label_Of_Extended(a.below_range ? b.value : a.value, Default_Digits);
        return out;
    }
    out.label = Label_Of_Extended(a.value, Default_Digits);
    out.certified = out.label == Label_Of_Extended(b.value, Default_Digits);
    return out;
}

P_Value Tail_Of_Exact(const Exact_Rational& x, std::int32_t df, bool upper, int digits)
{
    const Exact_Rational::Bracket br = x.To_Bracket();
    return Tail_Of_Bracket(br.lo, br.hi, df, upper, digits);
}

Extended Upper_Quantile(Extended p, std::int32_t df) { return Chi2_Upper_Quantile(p, df); }
Extended Lower_Quantile(Extended p, std::int32_t df) { return Chi2_Lower_Quantile(p, df); }
