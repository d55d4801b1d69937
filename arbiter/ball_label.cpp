#include "ball_label.h"

#include <cmath>
#include <string>

namespace {

// 10^e as a ball. By binary powering at prec bits (arb_ui_pow_ui), never
// as an exact integer: the labels of densities and tails far below the
// extended range have exponents of 10^9 and more (f(2) at df 2^31 - 1 is
// about 10^-9.6e9), whose exact power of ten would take gigabytes and
// minutes; each of the ~2 log2|e| roundings of the powering is inside the
// ball, so its relative radius is about 2 log2|e| 2^-prec. Powers below
// 2^prec come out exact, as before.
void Power_Of_Ten(arb_t res, slong e, slong prec)
{
    arb_ui_pow_ui(res, 10, static_cast<ulong>(e < 0 ? -e : e), prec);
    if (e < 0)
        arb_inv(res, res, prec);
}

// floor(|v| 10^(N - E) + 1/2), the rounding to nearest with ties away from
// zero; false unless it is one integer over the whole ball.
bool Rounded_Scaled(fmpz_t k, const arb_t v, int digits, slong e, slong prec)
{
    Arb s, scale;
    arb_abs(s, v);
    Power_Of_Ten(scale, digits - e, prec);
    arb_mul(s, s, scale, prec);
    Arb half;
    arb_one(half);
    arb_mul_2exp_si(half, half, -1);
    arb_add(s, s, half, prec);
    arb_floor(s, s, prec);
    return arb_get_unique_fmpz(k, s) != 0;
}

// A first guess of E with 10^(E-1) <= |v| < 10^E, from the binary
// exponent e2 (|v| < 2^e2): E = floor(e2 log10 2) + 1 is E or E + 1. The
// product in a ball of 128 bits, since e2 may pass 2^53 (ln T of -10^18 and
// below), where a double's product could be off by thousands; the
// midpoint's floor is a guess only, which Ball_Label's steps correct.
slong Exponent_Guess(const arb_t v)
{
    const slong e2 = arf_abs_bound_lt_2exp_si(arb_midref(v));
    Arb t, ten;
    arb_const_log2(t, 128);
    arb_const_log10(ten, 128);
    arb_div(t, t, ten, 128);
    arb_mul_si(t, t, e2, 128);
    Fmpz k;
    arf_get_fmpz(k, arb_midref(t), ARF_RND_FLOOR);
    return fmpz_get_si(k) + 1;
}

Label Make(const fmpz_t k, slong e, bool negative)
{
    Label out;
    out.kind = Label::Kind::Finite;
    out.negative = negative;
    char* text = fmpz_get_str(nullptr, 10, k);
    out.digits = text;
    flint_free(text);
    out.exponent = e;
    return out;
}

}  // namespace

bool Ball_Label(Label& out, const arb_t v, int digits, slong prec)
{
    if (arb_is_zero(v)) {
        out = Label{};
        return true;
    }
    if (arb_contains_zero(v) || !arb_is_finite(v))
        return false;
    const bool negative = arb_is_negative(v);
    Fmpz low, high, k;
    fmpz_ui_pow_ui(high, 10, static_cast<ulong>(digits));
    fmpz_ui_pow_ui(low, 10, static_cast<ulong>(digits - 1));
    slong e = Exponent_Guess(v);
    const slong work = prec + 4 * digits + 32;
    // The guess is off by at most a few; each step moves it by one.
    for (int step = 0; step < 8; ++step) {
        if (!Rounded_Scaled(k, v, digits, e, work))
            return false;
        if (fmpz_cmp(k, low) < 0) {
            --e;
            continue;
        }
        if (fmpz_cmp(k, high) > 0) {
            ++e;
            continue;
        }
        if (fmpz_equal(k, high)) {
            // Rounded up to the next power of ten: 10^(N-1) digits, E + 1.
            fmpz_set(k, low);
            ++e;
        }
        if (fmpz_equal(k, low)) {
            // 10^(N-1) at E also comes from |v| just below 10^(E-1), whose
            // own N digits (at E - 1) are nines and end below: 0.9999999972
            // is 0.999999997 to 9 digits, not 1. At E - 1 the scaled value
            // either rounds below 10^N (those digits) or to 10^N (then |v|
            // rounds up to 10^(E-1) and the label above stands).
            Fmpz below;
            if (!Rounded_Scaled(below, v, digits, e - 1, work))
                return false;
            if (fmpz_cmp(below, high) < 0 && fmpz_cmp(below, low) >= 0) {
                out = Make(below, e - 1, negative);
                return true;
            }
        }
        out = Make(k, e, negative);
        return true;
    }
    return false;
}

Label Nearest_Label(const arb_t v, int digits, slong prec)
{
    Arb mid;
    arb_get_mid_arb(mid, v);
    Label out;
    for (slong p = prec; p < prec * 64; p *= 2)
        if (Ball_Label(out, mid, digits, p))
            return out;
    // Only an exact tie at a precision too low to see it: the midpoint's
    // own rounding of the scaled value is a candidate as good as any.
    slong e = Exponent_Guess(mid);
    Arb s, scale;
    arb_abs(s, mid);
    Power_Of_Ten(scale, digits - e, prec);
    arb_mul(s, s, scale, prec);
    Fmpz k;
    arf_get_fmpz(k, arb_midref(s), ARF_RND_NEAR);
    return Make(k, e, arb_is_negative(mid));
}

void Label_Value(fmpq_t out, const Label& label)
{
    Fmpz k, p;
    fmpz_set_str(k, label.digits.c_str(), 10);
    const slong shift = static_cast<slong>(label.exponent) -
                        static_cast<slong>(label.digits.size());
    fmpz_ui_pow_ui(p, 10, static_cast<ulong>(shift < 0 ? -shift : shift));
    if (shift >= 0) {
        fmpz_mul(k, k, p);
        fmpq_set_fmpz(out, k);
    } else {
        fmpq_set_fmpz_frac(out, k, p);
    }
    if (label.negative)
        fmpq_neg(out, out);
}

namespace {

Label Step(const Label& label, int direction)
{
    const auto n = static_cast<ulong>(label.digits.size());
    Fmpz k, low, high;
    fmpz_set_str(k, label.digits.c_str(), 10);
    fmpz_ui_pow_ui(high, 10, n);
    fmpz_ui_pow_ui(low, 10, n - 1);
    slong e = static_cast<slong>(label.exponent);
    if (direction > 0) {
        fmpz_add_ui(k, k, 1);
        if (fmpz_equal(k, high)) {
            fmpz_set(k, low);
            ++e;
        }
    } else {
        fmpz_sub_ui(k, k, 1);
        if (fmpz_cmp(k, low) < 0) {
            fmpz_sub_ui(k, high, 1);
            --e;
        }
    }
    return Make(k, e, label.negative);
}

}  // namespace

Label Next_Label(const Label& label) { return Step(label, +1); }
Label Previous_Label(const Label& label) { return Step(label, -1); }
