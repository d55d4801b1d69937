#include "label.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr Extended U = 0x1p-64L;  // the unit roundoff of extended

// 10^k for 0 <= k <= 27: 10^k = 2^k 5^k and 5^27 < 2^64, so each is an
// extended value exactly (10^28 needs 65 bits). Negative powers are not
// exact in binary at all: scaling down divides by these instead.
constexpr int Exact_Tens = 27;
// A table: the quick test below asks for these on every call.
constexpr std::array<Extended, Exact_Tens + 1> Tens = [] {
    std::array<Extended, Exact_Tens + 1> t{};
    Extended p = 1;
    for (int i = 0; i <= Exact_Tens; ++i, p *= 10)
        t[static_cast<std::size_t>(i)] = p;
    return t;
}();
constexpr Extended Power_Of_Ten(int k) { return Tens[static_cast<std::size_t>(k)]; }

// v * 10^k by multiplications or divisions with exact powers 10^j (j <= 27),
// each rounding once: `roundings` counts them, so the result is within
// (1 + 2^-64)^roundings of the exact product (no step leaves the normal
// range for the values the quick test admits).
Extended Scale(Extended v, long k, int& roundings)
{
    roundings = 0;
    while (k > 0) {
        const int j = k > Exact_Tens ? Exact_Tens : static_cast<int>(k);
        v *= Power_Of_Ten(j);
        k -= j;
        ++roundings;
    }
    while (k < 0) {
        const int j = -k > Exact_Tens ? Exact_Tens : static_cast<int>(-k);
        v /= Power_Of_Ten(j);
        k += j;
        ++roundings;
    }
    return v;
}

Label Finite_Label(bool negative, std::string&& digits, std::int64_t exponent)
{
    Label out;
    out.kind = Label::Kind::Finite;
    out.negative = negative;
    out.digits = std::move(digits);
    out.exponent = exponent;
    return out;
}

// digits (at least N + 1 of them, the value 0.d1 d2 ... x 10^exponent)
// rounded to N: up when digit N + 1 is 5 or more. The caller makes sure the
// digits beyond N + 1 cannot change that.
Label Round_Digits(bool negative, std::string digits, std::int64_t exponent, int n)
{
    const bool up = digits[static_cast<std::size_t>(n)] >= '5';
    digits.resize(static_cast<std::size_t>(n));
    if (up) {
        int k = n - 1;
        while (k >= 0 && digits[static_cast<std::size_t>(k)] == '9')
            digits[static_cast<std::size_t>(k--)] = '0';
        if (k >= 0) {
            ++digits[static_cast<std::size_t>(k)];
        } else {
            digits[0] = '1';
            ++exponent;
        }
    }
    return Finite_Label(negative, std::move(digits), exponent);
}

// The significant digits and the exponent of printf's %.*Le of v > 0.
void Printed_Digits(Extended v, int precision, std::string& digits, std::int64_t& exponent)
{
    std::vector<char> buf(static_cast<std::size_t>(precision) + 32);
    std::snprintf(buf.data(), buf.size(), "%.*Le", precision, v);
    digits.clear();
    const char* p = buf.data();
    for (; *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    exponent = std::strtoll(p + 1, nullptr, 10) + 1;
}

// The quick test below avoids std::floor and conversions to integer types:
// on x87 each changes the control word twice, which costs more than the
// rest of the test.
//
// e with 2^(e-1) <= v < 2^e for a normal v > 0, from its exponent field.
long Binary_Exponent(Extended v)
{
    unsigned char bytes[sizeof(Extended)];
    std::memcpy(bytes, &v, sizeof bytes);
    const unsigned field = (static_cast<unsigned>(bytes[9] & 0x7f) << 8) | bytes[8];
    return static_cast<long>(field) - 16382;
}

// floor(v + 1/2) for 0 <= v < 2^62: v + 2^63 has unit last place 1, so the
// sum rounds v to a whole number d (to nearest, ties to even) and the
// difference with 2^63 is exact; v - d is then exact (|v - d| <= 1/2 and v
// has at least two bits below the point), and a tie d = v - 1/2 rounded
// down goes up. (v + 1/2 itself is exact for v < 2^62.)
Extended Round_Half_Up(Extended v)
{
    constexpr Extended Big = 0x1p63L;
    Extended d = (v + Big) - Big;
    if (v - d == 0.5L)
        d += 1;
    return d;
}

// A whole extended number 0 <= d < 2^63 as an integer: its 64-bit
// significand (integer bit explicit) shifted by its exponent.
std::uint64_t Whole_Bits(Extended d)
{
    if (d == 0)
        return 0;
    std::uint64_t m = 0;
    std::memcpy(&m, &d, sizeof m);
    return m >> (64 - Binary_Exponent(d));
}

// The decimal digits of u > 0, without leading zeros: two at a time, which
// halves the chain of dependent divisions.
std::string Decimal_Digits(std::uint64_t u)
{
    static constexpr std::array<char, 200> Pairs = [] {
        std::array<char, 200> t{};
        for (int k = 0; k < 100; ++k) {
            t[static_cast<std::size_t>(2 * k)] = static_cast<char>('0' + k / 10);
            t[static_cast<std::size_t>(2 * k + 1)] = static_cast<char>('0' + k % 10);
        }
        return t;
    }();
    char buf[24];
    int k = 24;
    while (u >= 100) {
        const std::size_t r = static_cast<std::size_t>(u % 100);
        u /= 100;
        buf[--k] = Pairs[2 * r + 1];
        buf[--k] = Pairs[2 * r];
    }
    if (u >= 10) {
        buf[--k] = Pairs[2 * u + 1];
        buf[--k] = Pairs[2 * u];
    } else {
        buf[--k] = static_cast<char>('0' + u);
    }
    return std::string(buf + k, buf + 24);
}

// The most significant digits an extended value can have: 2^-16445 (the
// least subnormal) has 16445 decimals of which the first 4950 are zeros;
// every other value has fewer beyond its first.
constexpr int Exact_Precision = 11600;

}  // namespace

std::string Format_Label(const Label& label, std::string_view sep)
{
    if (sep.empty())
        sep = ".";
    switch (label.kind) {
    case Label::Kind::Zero:
        return "0";
    case Label::Kind::Infinity:
        return label.negative ? "-∞" : "∞";
    case Label::Kind::Finite:
        break;
    }
    const std::string& d = label.digits;
    const std::int64_t N = static_cast<std::int64_t>(d.size());
    std::int64_t n = N;
    while (n > 1 && d[static_cast<std::size_t>(n - 1)] == '0')
        --n;
    const std::int64_t E = label.exponent;
    // The digits in runs, not one at a time: d[0, n) are the significant
    // ones, and a whole part longer than n ends in zeros.
    const auto size = [](std::int64_t k) { return static_cast<std::size_t>(k); };
    std::string out;
    out.reserve(size(N) + sep.size() + 8);
    if (label.negative)
        out += '-';
    if (E >= -3 && E <= N) {
        if (E > 0) {
            const std::int64_t whole = std::min(E, n);
            out.append(d, 0, size(whole));
            out.append(size(E - whole), '0');
            if (n > E) {
                out += sep;
                out.append(d, size(E), size(n - E));
            }
        } else {
            out += '0';
            out += sep;
            out.append(size(-E), '0');
            out.append(d, 0, size(n));
        }
    } else {
        out += d[0];
        if (n > 1) {
            out += sep;
            out.append(d, 1, size(n - 1));
        }
        out += 'E';
        out += std::to_string(E - 1);
    }
    return out;
}

Label Label_Of_Extended(Extended v, int n)
{
    Label out;
    if (v == 0)
        return out;
    out.negative = std::signbit(v);
    if (std::isinf(v)) {
        out.kind = Label::Kind::Infinity;
        return out;
    }
    const Extended a = std::fabs(v);
    // N + 40 digits, correctly rounded by printf: rounding these to N gives
    // the rounding of the exact value unless the 40 beyond N read exactly
    // "5000...0" (the exact tail may then be a little below one half, or
    // exactly one half); the exact expansion decides that case.
    constexpr int Extra = 40;
    std::string digits;
    std::int64_t exponent = 0;
    Printed_Digits(a, n + Extra - 1, digits, exponent);
    bool ambiguous = digits[static_cast<std::size_t>(n)] == '5';
    for (std::size_t k = static_cast<std::size_t>(n) + 1; ambiguous && k < digits.size(); ++k)
        ambiguous = digits[k] == '0';
    if (ambiguous)
        Printed_Digits(a, Exact_Precision, digits, exponent);
    return Round_Digits(out.negative, std::move(digits), exponent, n);
}

// The quick test. lo and hi are scaled by exact powers of ten to N digits
// before the point: c roundings in all, so the computed scaled value s(v)
// satisfies |s(v) - v 10^k| <= ((1 + u)^c - 1) v 10^k < (c + 1) u v 10^k
// (u = 2^-64, c below 200 for any extended v). Widening by w = (c + 4) 2^-63
// (a multiple of 2^-63, so 1 - w and 1 + w are exact) covers that and the
// rounding of the product with 1 -+ w: the computed s(lo)(1 - w) is at most
// lo 10^k and s(hi)(1 + w) at least hi 10^k. Both below 10^18 < 2^60, so
// adding 1/2 and taking the floor are exact, and equal floors within one
// decade [10^(N-1), 10^N) mean every real between rounds to the same N
// digits. Narrowing by the same w gives a core surely inside [lo, hi]: a
// midpoint k + 1/2 strictly inside the core proves two labels. Anything else
// (a midpoint within the widening, or a power of ten within reach) goes to
// the exact expansion.
std::optional<Label> Label_If_Certain(Extended lo, Extended hi, int n)
{
    if (!(lo <= hi) || !std::isfinite(lo) || !std::isfinite(hi))
        return std::nullopt;
    if (lo == 0 && hi == 0)
        return Label{};
    if (lo <= 0 && hi >= 0)
        return std::nullopt;
    const bool negative = hi < 0;
    if (negative) {
        const Extended t = -lo;
        lo = -hi;
        hi = t;
    }
    constexpr int Quick_Digits = 18;
    if (n <= Quick_Digits && lo >= 0x1p-16382L) {
        // 10^(E-1) <= lo < 10^E, first from the binary exponent (2^(e2-1)
        // <= lo < 2^e2, and 1292913986 / 2^32 is log10(2) to 5e-11), then
        // mended until the scaled value lies in [10^(N-1), 10^N): so the
        // first guess need not be exact.
        const long e2 = Binary_Exponent(lo);
        long E = static_cast<long>(((e2 - 1) * 1292913986LL) >> 32) + 1;
        const Extended low_end = Power_Of_Ten(n - 1), high_end = Power_Of_Ten(n);
        int c = 0;
        Extended s_lo = Scale(lo, n - E, c);
        while (s_lo < low_end) {
            --E;
            s_lo = Scale(lo, n - E, c);
        }
        while (s_lo >= high_end) {
            ++E;
            s_lo = Scale(lo, n - E, c);
        }
        int c_hi = 0;
        const Extended s_hi = Scale(hi, n - E, c_hi);
        const Extended w = (std::max(c, c_hi) + 4) * 0x1p-63L;
        const Extended m_lo = s_lo * (1 - w);
        const Extended m_hi = s_hi * (1 + w);
        if (m_lo >= low_end && m_hi < high_end) {
            const Extended d_lo = Round_Half_Up(m_lo);
            const Extended d_hi = Round_Half_Up(m_hi);
            if (d_lo == d_hi) {
                std::string digits = Decimal_Digits(Whole_Bits(d_lo));
                long exponent = E;
                if (digits.size() > static_cast<std::size_t>(n)) {  // rounded up to 10^N
                    digits.resize(static_cast<std::size_t>(n));
                    ++exponent;
                }
                return Finite_Label(negative, std::move(digits), exponent);
            }
            const Extended core_lo = s_lo * (1 + w), core_hi = s_hi * (1 - w);
            if (core_hi - core_lo >= 1)
                return std::nullopt;
            const Extended h = d_lo + 0.5L;
            if (h > core_lo && h <= core_hi)
                return std::nullopt;
        } else if (m_lo >= high_end - 0.5L && m_hi >= high_end) {
            // Across the power of ten 10^E (as for probabilities next to
            // 1): every real from the midpoint below it, (10^N - 1/2)
            // 10^(E-N), to the one above it, (10^(N-1) + 1/2) 10^(E+1-N),
            // has the label 10...0 x 10^(E+1). m_lo is at most lo 10^(N-E)
            // as above, and hi is scaled anew to the next decade.
            int c_next = 0;
            const Extended s_next = Scale(hi, n - E - 1, c_next);
            const Extended m_next = s_next * (1 + (c_next + 4) * 0x1p-63L);
            if (m_next < low_end + 0.5L) {
                std::string digits(static_cast<std::size_t>(n), '0');
                digits[0] = '1';
                return Finite_Label(negative, std::move(digits), E + 1);
            }
        }
    }
    Label a = Label_Of_Extended(lo, n), b = Label_Of_Extended(hi, n);
    if (!(a == b))
        return std::nullopt;
    a.negative = negative;
    return a;
}

Extended Extended_Of_Label(const Label& label)
{
    switch (label.kind) {
    case Label::Kind::Zero:
        return label.negative ? -0.0L : 0.0L;
    case Label::Kind::Infinity:
        return label.negative ? -HUGE_VALL : HUGE_VALL;
    case Label::Kind::Finite:
        break;
    }
    // Text of our own making, 0.ddd e E, read in the "C" locale.
    std::string text = label.negative ? "-0." : "0.";
    text += label.digits;
    text += 'e';
    text += std::to_string(label.exponent);
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtold_l(text.c_str(), nullptr, c_locale);
}
