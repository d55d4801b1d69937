// Exact rationals on FLINT's fmpq (through arb_api.h) (always in lowest terms, denominator > 0).
// Labels and brackets come from integer division and integer square roots,
// so nothing is rounded but the final digit, and that by an exact
// comparison of the remainder with half the divisor.
#include "exact_rational.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "arb_api.h"
#include "calc_error.h"

struct Exact_Rational::Impl {
    Fmpq owner;
    fmpq* q = owner;
};

namespace {

// out = base^exp.
void Power_Of_Base(fmpz_t out, ulong base, ulong exp)
{
    fmpz_set_ui(out, base);
    fmpz_pow_ui(out, out, exp);
}

std::string To_String(const fmpz_t v)
{
    char* s = fmpz_get_str(nullptr, 10, v);
    std::string out(s);
    flint_free(s);
    return out;
}

// floor(log10(v)) for v > 0 is within 1 of this estimate from the bit
// lengths: 2^(bn-1) / 2^bd < v < 2^bn / 2^(bd-1).
long Log10_Estimate(const fmpz_t num, const fmpz_t den)
{
    const double bits = static_cast<double>(fmpz_bits(num)) - static_cast<double>(fmpz_bits(den));
    return static_cast<long>(std::floor(bits * 0.30102999566398119521));
}

// t = a * 10^k / b as numerator and denominator (k of either sign).
void Scale_By_Power_Of_Ten(fmpz_t tn, fmpz_t td, const fmpz_t a, const fmpz_t b, long k)
{
    Fmpz p;
    Power_Of_Base(p, 10, static_cast<ulong>(k >= 0 ? k : -k));
    if (k >= 0) {
        fmpz_mul(tn, a, p);
        fmpz_set(td, b);
    } else {
        fmpz_set(tn, a);
        fmpz_mul(td, b, p);
    }
}

// The integers of exactly `digits` digits, 10^(digits-1) <= s < 10^digits.
// A label's exponent E is moved from its estimate until s, the scaled value's
// integer that scaled_at(E) leaves, lies among them; s rounded up carries
// into E at 10^digits.
class Digit_Range {
public:
    explicit Digit_Range(int digits)
    {
        Power_Of_Base(lower_, 10, static_cast<ulong>(digits - 1));
        fmpz_mul_ui(upper_, lower_, 10);
    }

    template <class Scaled_At>
    void Settle(long& e, const fmpz_t s, Scaled_At scaled_at) const
    {
        for (;;) {
            scaled_at(e);
            if (fmpz_cmp(s, lower_) < 0)
                --e;
            else if (fmpz_cmp(s, upper_) >= 0)
                ++e;
            else
                break;
        }
    }

    void Round_Up(fmpz_t s, long& e) const
    {
        fmpz_add_ui(s, s, 1);
        if (fmpz_equal(s, upper_)) {
            fmpz_set(s, lower_);
            ++e;
        }
    }

private:
    Fmpz lower_, upper_;
};

Label Make_Label(const fmpz_t s, long exponent, bool negative)
{
    Label out;
    out.kind = Label::Kind::Finite;
    out.negative = negative;
    out.digits = To_String(s);
    out.exponent = exponent;
    return out;
}

}  // namespace

struct Exact_Access {
    static fmpq* Get(Exact_Rational& r) { return r.impl_->q; }
    static const fmpq* Get(const Exact_Rational& r) { return r.impl_->q; }
};

Exact_Rational::Exact_Rational() : impl_(std::make_unique<Impl>()) {}
Exact_Rational::Exact_Rational(std::int64_t v) : Exact_Rational() { fmpq_set_si(impl_->q, v, 1); }
Exact_Rational::Exact_Rational(std::int64_t num, std::int64_t den) : Exact_Rational()
{
    Fmpz n, d;
    fmpz_set_si(n, num);
    fmpz_set_si(d, den);
    fmpq_set_fmpz_frac(impl_->q, n, d);
}
Exact_Rational::Exact_Rational(const Exact_Rational& other) : Exact_Rational()
{
    fmpq_set(impl_->q, other.impl_->q);
}
Exact_Rational& Exact_Rational::operator=(const Exact_Rational& other)
{
    if (this != &other)
        fmpq_set(impl_->q, other.impl_->q);
    return *this;
}
Exact_Rational::Exact_Rational(Exact_Rational&& other) noexcept : Exact_Rational(0)
{
    std::swap(impl_, other.impl_);
}
Exact_Rational& Exact_Rational::operator=(Exact_Rational&& other) noexcept
{
    std::swap(impl_, other.impl_);
    return *this;
}
Exact_Rational::~Exact_Rational() = default;

std::optional<Exact_Rational> Exact_Rational::From_Decimal(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::string digits;
    long frac = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch >= '0' && ch <= '9') {
            digits += ch;
            if (point)
                ++frac;
        } else if (ch == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits.empty())
        return std::nullopt;
    long exp10 = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool exp_negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            exp_negative = text[i++] == '-';
        int count = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++count)
            exp10 = exp10 * 10 + (text[i] - '0');
        if (count == 0 || count > 4)
            return std::nullopt;
        if (exp_negative)
            exp10 = -exp10;
    }
    if (i != text.size())
        return std::nullopt;

    Exact_Rational out;
    Fmpz n, d;
    fmpz_set_str(n, digits.c_str(), 10);
    if (negative)
        fmpz_neg(n, n);
    fmpz_one(d);
    Fmpz tn, td;
    Scale_By_Power_Of_Ten(tn, td, n, d, exp10 - frac);
    fmpq_set_fmpz_frac(out.impl_->q, tn, td);
    return out;
}

Exact_Rational& Exact_Rational::operator+=(const Exact_Rational& b)
{
    fmpq_add(impl_->q, impl_->q, b.impl_->q);
    return *this;
}
Exact_Rational& Exact_Rational::operator-=(const Exact_Rational& b)
{
    fmpq_sub(impl_->q, impl_->q, b.impl_->q);
    return *this;
}
Exact_Rational& Exact_Rational::operator*=(const Exact_Rational& b)
{
    fmpq_mul(impl_->q, impl_->q, b.impl_->q);
    return *this;
}
Exact_Rational& Exact_Rational::operator/=(const Exact_Rational& b)
{
    if (fmpq_is_zero(b.impl_->q))
        throw Calc_Error(Fault::Zero_Divide);
    fmpq_div(impl_->q, impl_->q, b.impl_->q);
    return *this;
}

int Compare(const Exact_Rational& a, const Exact_Rational& b)
{
    const int c = fmpq_cmp(a.impl_->q, b.impl_->q);
    return (c > 0) - (c < 0);
}

int Exact_Rational::Sign() const { return fmpq_sgn(impl_->q); }
bool Exact_Rational::Is_Integer() const { return fmpz_is_one(fmpq_denref(impl_->q)); }
Exact_Rational Exact_Rational::Abs() const
{
    Exact_Rational out(*this);
    fmpq_abs(out.impl_->q, out.impl_->q);
    return out;
}

Exact_Number Exact_Rational::To_Exact_Number() const
{
    return {To_String(fmpq_numref(impl_->q)), To_String(fmpq_denref(impl_->q))};
}

Label Exact_Rational::To_Label(int digits) const
{
    if (fmpq_is_zero(impl_->q))
        return Label{};
    Fmpz a;
    fmpz_abs(a, fmpq_numref(impl_->q));
    const fmpz* b = fmpq_denref(impl_->q);
    // E with 10^(E-1) <= |v| < 10^E; s = floor(|v| 10^(digits-E)) then has
    // exactly `digits` digits.
    long e = Log10_Estimate(a, b) + 1;
    const Digit_Range range(digits);
    Fmpz tn, td, s, r;
    range.Settle(e, s, [&](long exponent) {
        Scale_By_Power_Of_Ten(tn, td, a, b, digits - exponent);
        fmpz_fdiv_qr(s, r, tn, td);
    });
    // Round half away from zero: up when 2r >= divisor.
    fmpz_mul_2exp(r, r, 1);
    if (fmpz_cmp(r, td) >= 0)
        range.Round_Up(s, e);
    return Make_Label(s, e, fmpq_sgn(impl_->q) < 0);
}

Label Exact_Rational::Sqrt_Label(int digits) const
{
    if (fmpq_sgn(impl_->q) < 0)
        throw Calc_Error(Fault::Invalid_Op);
    if (fmpq_is_zero(impl_->q))
        return Label{};
    const fmpz* a = fmpq_numref(impl_->q);
    const fmpz* b = fmpq_denref(impl_->q);
    long e = (Log10_Estimate(a, b) + 1) / 2 + 1;
    const Digit_Range range(digits);
    Fmpz tn, td, fl, s;
    range.Settle(e, s, [&](long exponent) {
        // t = v 10^(2 (digits - E)); floor(sqrt(t)) = floor(sqrt(floor(t))).
        Scale_By_Power_Of_Ten(tn, td, a, b, 2 * (digits - exponent));
        fmpz_fdiv_q(fl, tn, td);
        fmpz_sqrt(s, fl);
    });
    // Up when sqrt(t) >= s + 1/2, that is 4 tn >= (2s + 1)^2 td.
    Fmpz lhs, rhs;
    fmpz_mul_2exp(lhs, tn, 2);
    fmpz_mul_2exp(rhs, s, 1);
    fmpz_add_ui(rhs, rhs, 1);
    fmpz_mul(rhs, rhs, rhs);
    fmpz_mul(rhs, rhs, td);
    if (fmpz_cmp(lhs, rhs) >= 0)
        range.Round_Up(s, e);
    return Make_Label(s, e, false);
}

namespace {

// |v| = (m + f) 2^-k with 2^63 <= m < 2^64 and 0 <= f < 1; `half` is the
// sign of f - 1/2 and `exact` says f = 0.
struct Scaled {
    ulong m;
    long k;
    bool exact;
    int half;
};

Scaled Scale_To_64_Bits(const fmpq* q)
{
    Fmpz a;
    fmpz_abs(a, fmpq_numref(q));
    const fmpz* b = fmpq_denref(q);
    long k = 64 - (static_cast<long>(fmpz_bits(a)) - static_cast<long>(fmpz_bits(b)));
    Fmpz tn, td, m, r, two63;
    fmpz_one(two63);
    fmpz_mul_2exp(two63, two63, 63);
    for (;;) {
        if (k >= 0) {
            fmpz_mul_2exp(tn, a, static_cast<ulong>(k));
            fmpz_set(td, b);
        } else {
            fmpz_set(tn, a);
            fmpz_mul_2exp(td, b, static_cast<ulong>(-k));
        }
        fmpz_fdiv_qr(m, r, tn, td);
        if (fmpz_cmp(m, two63) < 0) {
            ++k;
        } else if (fmpz_bits(m) > 64) {
            --k;
        } else {
            break;
        }
    }
    fmpz_mul_2exp(r, r, 1);
    const int c = fmpz_cmp(r, td);
    return {fmpz_get_ui(m), k, fmpz_is_zero(r) != 0, (c > 0) - (c < 0)};
}

// m 2^-k as an extended value; m and m + 1 both fit the significand (m + 1
// = 2^64 is a power of two), so only the exponent range can intrude.
Extended Scaled_Value(ulong m, long k, bool plus_one)
{
    Extended v = static_cast<Extended>(m);
    if (plus_one)
        v += 1;  // exact: m < 2^64, and 2^64 is representable
    if (-k > std::numeric_limits<Extended>::max_exponent)
        throw Calc_Error(Fault::Overflow);
    if (k > 20000)
        return 0;
    const Extended out = std::ldexp(v, static_cast<int>(-k));
    if (std::isinf(out))
        throw Calc_Error(Fault::Overflow);
    return out;
}

}  // namespace

Exact_Rational::Bracket Exact_Rational::To_Bracket() const
{
    const int sign = fmpq_sgn(impl_->q);
    if (sign == 0)
        return {0, 0};
    const Scaled s = Scale_To_64_Bits(impl_->q);
    Extended lo = Scaled_Value(s.m, s.k, false);
    Extended hi = s.exact ? lo : Scaled_Value(s.m, s.k, true);
    // Below the normal range ldexp rounds: widen by one step each way.
    if (lo < std::numeric_limits<Extended>::min()) {
        lo = std::nextafter(lo, Extended{0});
        hi = std::nextafter(hi, std::numeric_limits<Extended>::infinity());
    }
    if (sign < 0)
        return {-hi, -lo};
    return {lo, hi};
}

Extended Exact_Rational::To_Extended() const
{
    const int sign = fmpq_sgn(impl_->q);
    if (sign == 0)
        return 0;
    const Scaled s = Scale_To_64_Bits(impl_->q);
    const bool up = !s.exact && (s.half > 0 || (s.half == 0 && (s.m & 1) != 0));
    const Extended v = Scaled_Value(s.m, s.k, up);
    return sign < 0 ? -v : v;
}

void Release_Thread_Caches() { flint_cleanup(); }
