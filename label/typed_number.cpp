/*
 * Turns typed text into a normalised Decimal, the value 0.digits × 10^exponent with no leading or
 * trailing zero digits, and turns decimals, labels and extended values into exact fractions
 * written as decimal integer strings. Scan_Number does the parsing, and Decimal_From_Text adds the
 * exponent bounds. Bracket_Of reads a decimal three times with strtold_l, once in each rounding
 * mode, to get its lower, nearest and upper extended values. Exact_Of_Extended and Exact_Half do
 * their arithmetic in base 10^9 limbs.
 */
#include "typed_number.h"

#include <locale.h>
#include <stdlib.h>
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

// Normalised exponents beyond ±Exponent_Cap are rejected. A written exponent may go up to twice
// this, since leading zeros or long digit runs shift the normalised exponent.
constexpr std::int64_t Exponent_Cap = 1'000'000;

locale_t C_Locale()
{
    // Made once on first use, so strtold_l always reads '.' and the 'e' form, whatever the process
    // locale.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", nullptr);
    return loc;
}

// The decimal's text for strtold: [-]0.ddd e E.
std::string Normal_Text(const Decimal& d)
{
    // No digits means zero, and its sign is kept as "-0".
    if (d.digits.empty())
        return d.negative ? "-0" : "0";
    std::string s = d.negative ? "-0." : "0.";
    s += d.digits;
    s += 'e';
    s += std::to_string(d.exponent);
    return s;
}

Extended Read_Rounded(const std::string& text, int mode)
{
    // The caller's rounding mode is saved and restored around the read. strtold_l rounds in
    // whatever mode is current.
    const int saved = std::fegetround();
    std::fesetround(mode);
    const Extended v = strtold_l(text.c_str(), nullptr, C_Locale());
    std::fesetround(saved);
    return v;
}

}  // namespace

std::optional<Scanned_Number> Scan_Number(std::string_view text, std::string_view sep)
{
    // An empty separator means '.', the same convention as Format_Label.
    if (sep.empty())
        sep = ".";
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && text[i] == ' ')
        ++i;
    Scanned_Number out;
    Decimal& d = out.decimal;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        d.negative = text[i] == '-';
        ++i;
    }
    const std::size_t int_begin = i;
    while (i < n && Is_Digit(text[i]))
        ++i;
    const std::string_view int_digits = text.substr(int_begin, i - int_begin);
    bool has_sep = false;
    std::string_view frac_digits;
    // The separator may be longer than one character and is matched as a whole.
    if (text.substr(i).starts_with(sep)) {
        has_sep = true;
        i += sep.size();
        const std::size_t frac_begin = i;
        while (i < n && Is_Digit(text[i]))
            ++i;
        frac_digits = text.substr(frac_begin, i - frac_begin);
    }
    // A lone separator such as "." or "-," passes here and scans as zero.
    if (int_digits.empty() && frac_digits.empty() && !has_sep)
        return std::nullopt;
    std::int64_t exponent = 0;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool exp_negative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            exp_negative = text[i] == '-';
            ++i;
        }
        while (i < n && Is_Digit(text[i])) {
            // The value saturates at Scanned_Exponent_Cap, so a long run of exponent digits cannot
            // overflow. An 'E' with no digits after it leaves the exponent at 0.
            out.written_exponent = std::min(out.written_exponent * 10 + (text[i] - '0'),
                                            Scanned_Exponent_Cap);
            ++i;
        }
        exponent = exp_negative ? -out.written_exponent : out.written_exponent;
    }
    while (i < n && text[i] == ' ')
        ++i;
    if (i != n)
        return std::nullopt;

    std::string digits;
    digits.reserve(int_digits.size() + frac_digits.size());
    digits.append(int_digits).append(frac_digits);
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return out;  // zero, its sign kept
    const std::size_t last = digits.find_last_not_of('0');
    // For example, "003.140E2" gives int_digits "003", digits "003140" and first = 2. The exponent
    // is 3 − 2 + 2 = 3 and the digits are "314", so 0.314 × 10^3 = 314.
    d.exponent = static_cast<std::int64_t>(int_digits.size()) - static_cast<std::int64_t>(first) +
                 exponent;
    d.digits = digits.substr(first, last - first + 1);
    return out;
}

std::optional<Decimal> Decimal_From_Text(std::string_view text, std::string_view sep)
{
    const std::optional<Scanned_Number> s = Scan_Number(text, sep);
    // The written exponent is checked first because its saturated value could otherwise mask a
    // huge input.
    if (!s || s->written_exponent > 2 * Exponent_Cap)
        return std::nullopt;
    if (s->decimal.exponent > Exponent_Cap || s->decimal.exponent < -Exponent_Cap)
        return std::nullopt;
    return s->decimal;
}

Exact_Number Exact_From_Decimal(const Decimal& d)
{
    Exact_Number out;
    if (d.digits.empty())
        return out;
    // digits x 10^(exponent - length)
    const std::int64_t shift = d.exponent - static_cast<std::int64_t>(d.digits.size());
    out.numerator = d.negative ? "-" : "";
    out.numerator += d.digits;
    if (shift >= 0) {
        out.numerator.append(static_cast<std::size_t>(shift), '0');
    } else {
        out.denominator = "1";
        out.denominator.append(static_cast<std::size_t>(-shift), '0');
    }
    return out;
}

Extended_Bracket Bracket_Of(const Decimal& d)
{
    const std::string text = Normal_Text(d);
    return {Read_Rounded(text, FE_DOWNWARD), Read_Rounded(text, FE_TONEAREST),
            Read_Rounded(text, FE_UPWARD)};
}

Exact_Number Midpoint_Above(const Label& label)
{
    Decimal d;
    d.negative = label.negative;
    // Appending 5 gives the point halfway to the next label in magnitude. For example, 0.384e1
    // becomes 0.3845e1.
    d.digits = label.digits + "5";
    d.exponent = label.exponent;
    // Trailing zeros are harmless in the numerator: no normalisation needed.
    return Exact_From_Decimal(d);
}

namespace {

// Decimal integers as base-10^9 limbs, least significant first.
using Limbs = std::vector<std::uint32_t>;

void Multiply(Limbs& v, std::uint32_t factor)
{
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : v) {
        // A limb is below 10^9 < 2^30 and the factor is at most 2^29, so t stays well inside 64
        // bits.
        const std::uint64_t t = std::uint64_t{limb} * factor + carry;
        limb = static_cast<std::uint32_t>(t % 1000000000u);
        carry = t / 1000000000u;
    }
    while (carry > 0) {
        v.push_back(static_cast<std::uint32_t>(carry % 1000000000u));
        carry /= 1000000000u;
    }
}

Limbs Limbs_Of(std::uint64_t m)
{
    Limbs v;
    do {
        v.push_back(static_cast<std::uint32_t>(m % 1000000000u));
        m /= 1000000000u;
    } while (m > 0);
    return v;
}

std::string Text_Of(const Limbs& v)
{
    std::string s = std::to_string(v.back());
    // The loop walks from the second-highest limb down to limb 0. Each lower limb is zero-padded
    // to nine digits.
    for (std::size_t i = v.size() - 1; i-- > 0;) {
        const std::string part = std::to_string(v[i]);
        s.append(9 - part.size(), '0').append(part);
    }
    return s;
}

void Multiply_By_Power_Of_Two(Limbs& v, int k)
{
    // Doubling is done 29 bits at a time so that each factor fits Multiply's bound.
    for (; k >= 29; k -= 29)
        Multiply(v, 1u << 29);
    if (k > 0)
        Multiply(v, 1u << k);
}

}  // namespace

Exact_Number Exact_Of_Extended(Extended v)
{
    Exact_Number out;
    if (v == 0)
        return out;
    int e = 0;
    // frexp gives f in [0.5, 1), so f·2^64 is an integer with its top bit set, exact for a 64-bit
    // significand. For example, v = 3 gives f = 0.75 and e = 2, so the result is 3·2^62 / 2^62,
    // left unreduced.
    const Extended f = std::frexp(std::fabs(v), &e);
    // |v| = m 2^(e - 64), m a 64-bit integer.
    const std::uint64_t m = static_cast<std::uint64_t>(std::ldexp(f, 64));
    int k = e - 64;
    Limbs num = Limbs_Of(m), den = Limbs_Of(1);
    if (k >= 0)
        Multiply_By_Power_Of_Two(num, k);
    else
        Multiply_By_Power_Of_Two(den, -k);
    out.numerator = (v < 0 ? "-" : "") + Text_Of(num);
    out.denominator = Text_Of(den);
    return out;
}

Exact_Number Exact_Half(const Exact_Number& p)
{
    Exact_Number out = p;
    Limbs den;
    const std::string& d = p.denominator;
    // The denominator string is split into nine-digit limbs from the right and then doubled. The
    // numerator stays as it is.
    for (std::size_t end = d.size(); end > 0;) {
        const std::size_t begin = end > 9 ? end - 9 : 0;
        den.push_back(static_cast<std::uint32_t>(std::stoul(d.substr(begin, end - begin))));
        end = begin;
    }
    Multiply(den, 2);
    out.denominator = Text_Of(den);
    return out;
}
