/*
 * Connects the count tests to the engine and the arbiter. Each exact input becomes a Typed_Number
 * through Typed_Of, is put into a Question for Ask or passed to Arbiter_Tail_Sign, and the outcome
 * comes back in the caller's terms. A fault becomes a flag on the P_Value (below_range, or
 * certified = false) or a nullopt, so callers never see Calc_Error. Tail_Of_Exact skips Ask
 * entirely when the statistic has no finite extended value.
 */
#include "stat_engine.h"

#include <cmath>
#include <limits>

#include "calc_error.h"
#include "engine.h"
#include "question.h"

namespace {

// The exact number asked about, with its nearest extended value (infinite
// beyond the extended range, where only the arbiter reads it).
Typed_Number Typed_Of(const Exact_Rational& v)
{
    Typed_Number t;
    t.exact = v.To_Exact_Number();
    try {
        // The extended value is flagged exact only when both ends of the bracket coincide; a
        // conversion past the range throws Calc_Error, and the catch gives an infinite value
        // instead.
        const Exact_Rational::Bracket b = v.To_Bracket();
        t.value = v.To_Extended();
        t.exact_in_extended = b.lo == b.hi;
    } catch (const Calc_Error&) {
        t.value = std::numeric_limits<Extended>::infinity();
        t.exact_in_extended = false;
    }
    return t;
}

}  // namespace

P_Value Tail_Of_Exact(const Exact_Rational& x, std::int32_t df, bool upper, int digits)
{
    P_Value out;
    const Typed_Number typed = Typed_Of(x);
    if (std::isinf(typed.value)) {
        // x beyond 10^4932: the upper tail lies far below the range, the
        // lower one within 10^-4000 of 1.
        out.below_range = upper;
        out.value = upper ? 0 : 1;
        // Only the lower tail gets a label here; the upper one is reported through below_range
        // alone, with its label left at its default.
        if (!upper)
            out.label = Label_Of_Extended(1, digits);
        return out;
    }
    Question q;
    q.form = upper ? Form::Upper_Tail : Form::Lower_Tail;
    q.df = Typed_From_Extended(static_cast<Extended>(df));
    q.a = typed;
    q.digits = digits;
    const Answer a = Ask(q);
    // A successful answer carries one label and one value, for the single tail asked about.
    if (!a.fault) {
        out.label = a.labels[0];
        out.value = a.values[0];
        return out;
    }
    // Both underflow faults end with below_range set and no label or value filled in.
    if (*a.fault == Fault::Q_Too_Small || *a.fault == Fault::Lower_Too_Small) {
        out.below_range = true;
        return out;
    }
    // The arbiter's cap: the fast phase's value, its last digit not certain.
    out.certified = false;
    // This fallback is not certified, and if it fails as well, the value and the label come from
    // 0.
    try {
        out.value = upper ? Chi2_Upper_Probability(typed.value, df)
                          : Chi2_Lower_Probability(typed.value, df);
    } catch (const Calc_Error&) {
        out.value = 0;
    }
    out.label = Label_Of_Extended(out.value, digits);
    return out;
}

std::optional<Label> Quantile_Label(const Exact_Rational& p, std::int32_t df, bool upper,
                                    int digits)
{
    Question q;
    q.form = upper ? Form::Upper_Quantile : Form::Lower_Quantile;
    q.df = Typed_From_Extended(static_cast<Extended>(df));
    q.a = Typed_Of(p);
    q.digits = digits;
    const Answer a = Ask(q);
    // A fault, an empty answer or a label of any kind other than Finite all give nullopt, which
    // Quotient_End reads as the end of its widening loop.
    if (a.fault || a.labels.empty() || a.labels[0].kind != Label::Kind::Finite)
        return std::nullopt;
    return a.labels[0];
}

std::optional<int> Tail_Sign(const Exact_Rational& x, std::int32_t df, bool upper,
                             const Exact_Rational& m)
{
    try {
        // The degrees of freedom go to the arbiter as the exact fraction df/1. Any Calc_Error from
        // it, including its cap, becomes nullopt.
        return Arbiter_Tail_Sign(x.To_Exact_Number(), {std::to_string(df), "1"}, upper,
                                 m.To_Exact_Number());
    } catch (const Calc_Error&) {
        return std::nullopt;
    }
}
