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

// 10^(27 i) for 0 <= i < Big_Count, each the product of the one before and
// the exact 10^27 rounded once to nearest. The product of two extended
// values is exact in 128 bits before that rounding, so the entry is the same
// whether the compiler folds the product or the processor computes it.
// Big[0] and Big[1] are exact, and Big[i] is within a factor (1 + u)^(i-1)
// of 10^(27 i). With k = 27 i + r (r < 27) below Table_Reach, 10^k is at
// most 10^4913, below the largest extended value (about 1.19 10^4932).
constexpr int Big_Count = 182;
constexpr std::array<Extended, Big_Count> Big = [] {
    std::array<Extended, Big_Count> t{};
    Extended p = 1;
    for (int i = 0; i < Big_Count; ++i, p *= Power_Of_Ten(Exact_Tens))
        t[static_cast<std::size_t>(i)] = p;
    return t;
}();
constexpr long Table_Reach = long{Exact_Tens} * Big_Count;

// v * 10^k by steps of exact powers 10^j (j <= 27), each multiplication or
// division rounding once: `roundings` counts them.
Extended Scale_By_Steps(Extended v, long k, int& roundings)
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

// v * 10^k within a factor (1 + 2^-64)^roundings of the exact product (no
// step leaves the normal range for the values the quick test admits). For
// 0 <= k <= 27 one product with the exact 10^k (one rounding); for
// 27 < k < Table_Reach, k = 27 i + r, one product with the factor
// Big[i] 10^r, whose i - 1 roundings in Big[i] and one in its own product
// make i, so i + 1 in all; otherwise by steps.
inline Extended Scale(Extended v, long k, int& roundings)
{
    if (k >= 0 && k <= Exact_Tens) {
        roundings = 1;
        return v * Power_Of_Ten(static_cast<int>(k));
    }
    if (k > Exact_Tens && k < Table_Reach) {
        const long i = k / Exact_Tens, r = k % Exact_Tens;
        roundings = static_cast<int>(i) + 1;
        return v * (Big[static_cast<std::size_t>(i)] * Power_Of_Ten(static_cast<int>(r)));
    }
    return Scale_By_Steps(v, k, roundings);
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

// floor(v + 1/2) for 0 <= v < 2^62: v + 2^63 has unit last place 1, so the
// sum rounds v to a whole number d (to nearest, ties to even) and the
// difference with 2^63 is exact; v - d is then exact (|v - d| <= 1/2 and v
// has at least two bits below the point), and a tie d = v - 1/2 rounded
// down goes up. (v + 1/2 itself is exact for v < 2^62.)
Extended Round_Half_Up(Extended v)
{
    constexpr Extended Two_63 = 0x1p63L;
    Extended d = (v + Two_63) - Two_63;
    if (v - d == 0.5L)
        d += 1;
    return d;
}

// 10^k as integers, 0 <= k <= 19.
constexpr std::array<std::uint64_t, 20> Whole_Tens = [] {
    std::array<std::uint64_t, 20> t{};
    std::uint64_t p = 1;
    for (std::size_t i = 0; i < t.size(); ++i, p *= 10)
        t[i] = p;
    return t;
}();

// The eight decimal digits of x < 10^8, leading zeros kept, as eight bytes
// of text in memory order (the first digit in the lowest byte), computed in
// lanes of one 64-bit word rather than by a chain of divisions by 10 or 100.
// x = h 10^4 + l goes into two 32-bit lanes, h in the low one. A lane's
// y < 10^4 splits into y / 100 = (y 5243) >> 19 (5243 / 2^19 exceeds 1/100
// by less than 2.3e-7, so y times that excess is below 2.3e-3, less than the
// 1/100 that the fraction of y / 100 lacks to a whole number) and y % 100,
// into two 16-bit lanes, the quotient in the lower; a product y 5243 < 2^26
// stays in its lane, and the mask drops what the shift brings down from the
// lane above. A 16-bit lane's z < 100 splits likewise into z / 10 =
// (z 103) >> 10 (103 / 2^10 exceeds 1/10 by less than 5.9e-4, times z below
// 0.059 < 1/10) and z % 10, the products below 2^14. Every lane's remainder
// is its value less a multiple no larger, so no lane borrows from another.
[[gnu::always_inline]] inline std::uint64_t Eight_Digits(std::uint64_t x)
{
    const std::uint64_t h = x / 10000;
    std::uint64_t v = h | ((x - h * 10000) << 32);
    const std::uint64_t hundreds = ((v * 5243) >> 19) & 0x0000007f0000007fULL;
    v = hundreds | ((v - hundreds * 100) << 16);
    const std::uint64_t tens = ((v * 103) >> 10) & 0x000f000f000f000fULL;
    v = tens | ((v - tens * 10) << 8);
    return v + 0x3030303030303030ULL;  // '0' in every byte
}

// The n decimal digits of q < 10^n (1 <= n <= 18, leading zeros kept) as
// the whole string `out` (empty on entry), written as words of eight: the
// last eight (of n >= 8) at [n - 8, n); the digits before them, at most ten,
// as the last n - 8 bytes of their own eight (shifted down over the leading
// zeros, so they come first in memory) at [0, 8), stored first so that the
// last eight overwrite what lies beyond n - 8; and the first two of 17 or 18
// apart. Fewer than eight go in as one word. Up to 15 digits (the string's
// own buffer) the string is sized 15, a size known at compile time, filled
// and cut to n; longer ones are assembled in a buffer and assigned at once.
[[gnu::always_inline]] inline void Write_Digits(std::uint64_t q, int n, std::string& out)
{
    const auto fill = [q, n](char* text) {
        const std::size_t size = static_cast<std::size_t>(n);
        const auto store = [text](std::size_t at, std::uint64_t word) {
            std::memcpy(text + at, &word, sizeof word);
        };
        if (n < 8) {
            store(0, Eight_Digits(q) >> (8 * (8 - n)));
            return;
        }
        const std::uint64_t a = q / 100000000;
        const std::uint64_t last = Eight_Digits(q - a * 100000000);
        if (n > 16) {
            const std::uint64_t first = a / 100000000;
            store(size - 16, Eight_Digits(a - first * 100000000));
            text[0] = static_cast<char>('0' + first / 10);
            text[size - 17] = static_cast<char>('0' + first % 10);
        } else if (n == 9) {
            text[0] = static_cast<char>('0' + a);  // the one digit before the last eight
        } else if (n > 8) {
            store(0, Eight_Digits(a) >> (8 * (16 - n)));
        }
        store(size - 8, last);
    };
    constexpr int Small = 15;
    if (n <= Small) {
        out.resize(Small);
        fill(out.data());
        out.resize(static_cast<std::size_t>(n));
    } else {
        char text[24];
        fill(text);
        out.assign(text, static_cast<std::size_t>(n));
    }
}

__extension__ using Wide = unsigned __int128;

// 5^k for 0 <= k <= 27 (5^27 < 2^63).
constexpr std::array<std::uint64_t, Exact_Tens + 1> Fives = [] {
    std::array<std::uint64_t, Exact_Tens + 1> t{};
    std::uint64_t p = 1;
    for (std::size_t i = 0; i < t.size(); ++i, p *= 5)
        t[i] = p;
    return t;
}();

// 5^(27 j) for 0 <= j < Five_Steps to 128 bits: its leading 128 bits F
// (2^127 <= F < 2^128, the rest truncated) and the power of two 2^S with
// F 2^S <= 5^(27 j) < (F + 1) 2^S, so within a factor 1 + 2^-127 above
// F 2^S (exact, S <= 0, while 5^(27 j) has at most 128 bits). Computed
// exactly at compile time from the whole numbers 5^(27 j), multiplied up by
// 5^27 in 64-bit limbs. The last, j = 183, reaches 5^4941 and with the
// exact 5^r (r < 27) every 5^k for k < 4968, beyond the 10^k that takes
// the least normal extended value (above 3.3 10^-4932) to 18 digits.
struct Power_Of_Five {
    std::uint64_t high, low;  // F = high 2^64 + low
    int shift;                // S
};
constexpr int Five_Steps = 184;
constexpr std::array<Power_Of_Five, Five_Steps> Big_Fives = [] {
    std::array<Power_Of_Five, Five_Steps> t{};
    constexpr std::size_t Limbs = 180;       // 5^4941 < 2^11473
    std::array<std::uint64_t, Limbs> big{};  // 5^(27 j), least significant limb first
    big[0] = 1;
    std::size_t size = 1;
    // Bits [at, at + 64) of big, at >= 0.
    const auto bits_at = [&](int at) {
        const std::size_t i = static_cast<std::size_t>(at / 64);
        const int offset = at % 64;
        const std::uint64_t next = i + 1 < size ? big[i + 1] : 0;
        return offset == 0 ? big[i] : (big[i] >> offset) | (next << (64 - offset));
    };
    for (std::size_t j = 0; j < t.size(); ++j) {
        int length = 64 * static_cast<int>(size - 1);
        for (std::uint64_t top = big[size - 1]; top != 0; top >>= 1)
            ++length;
        if (length <= 128) {
            const Wide whole = (static_cast<Wide>(size > 1 ? big[1] : 0) << 64) | big[0];
            const Wide f = whole << (128 - length);
            t[j] = {static_cast<std::uint64_t>(f >> 64), static_cast<std::uint64_t>(f),
                    length - 128};
        } else {
            t[j] = {bits_at(length - 64), bits_at(length - 128), length - 128};
        }
        if (j + 1 == t.size())
            break;
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const Wide p = static_cast<Wide>(big[i]) * Fives[Exact_Tens] + carry;
            big[i] = static_cast<std::uint64_t>(p);
            carry = static_cast<std::uint64_t>(p >> 64);
        }
        if (carry != 0)
            big.at(size++) = carry;  // past the end: no constant, a compile error
    }
    return t;
}();

// The fields of an extended value, read from its bytes: the 64-bit
// significand (integer bit explicit) and the sign with the 15-bit exponent.
// The quick test reads its arguments so, in integers, rather than loading
// them on the x87 and taking std::floor or converting to integers (each
// such step changes the control word twice; its scaled path converts once,
// after it has decided).
struct Bits {
    std::uint64_t significand;
    unsigned sign_exponent;

    explicit Bits(const Extended& v)
    {
        unsigned char bytes[sizeof(Extended)];
        std::memcpy(bytes, &v, sizeof bytes);
        std::memcpy(&significand, bytes, sizeof significand);
        sign_exponent = (static_cast<unsigned>(bytes[9]) << 8) | bytes[8];
    }
    bool Negative() const { return (sign_exponent >> 15) != 0; }
    unsigned Field() const { return sign_exponent & 0x7fff; }
    // Normal and finite: a nonzero exponent below the all-ones one, and
    // the integer bit set.
    bool Normal() const { return Field() != 0 && Field() != 0x7fff && (significand >> 63) != 0; }
    // e with 2^(e-1) <= |v| < 2^e, for a normal v.
    long Binary_Exponent() const { return static_cast<long>(Field()) - 16382; }
    // |v| <= |w| for normal v and w: the exponents, then the significands.
    friend bool Not_Above(const Bits& v, const Bits& w)
    {
        return v.Field() != w.Field() ? v.Field() < w.Field() : v.significand <= w.significand;
    }
};

// A first guess at E with 10^(E-1) <= |v| < 10^E, from the binary exponent
// e (2^(e-1) <= |v| < 2^e): the decade of 2^(e-1), floor((e - 1) log10(2))
// + 1, with 1292913986 / 2^32 for log10(2) (to 5e-11). Its users mend it,
// so it need not be exact.
long Decimal_Exponent_Guess(long e)
{
    return static_cast<long>(((e - 1) * 1292913986LL) >> 32) + 1;
}

// A closer first guess from the significand too: log2 |v| = e - 1 +
// log2(1 + f) with f in [0, 1) the fraction of m / 2^63, and f <= log2(1 + f)
// < f + 0.09, so floor((e - 1 + f) log10(2)) + 1 (f to 16 bits, in fixed
// point: below 2^31 times 1292913986 < 2^31) misses E only for |v| within
// a factor 10^0.03 above a power of ten (or within the error of the constant).
long Decade_Guess(const Bits& v)
{
    const long fixed = ((v.Binary_Exponent() - 1) * 65536) +
                       static_cast<long>((v.significand >> 47) & 0xffff);
    return static_cast<long>((fixed * 1292913986LL) >> 48) + 1;
}

// An N-digit label of a positive value: its digits as the whole number
// 10^(N-1) <= q < 10^N and its exponent.
struct Rounded {
    std::uint64_t q;
    long exponent;
    friend bool operator==(const Rounded&, const Rounded&) = default;
};

// The N-digit label of |v| for a normal v (N <= 18) in integer arithmetic,
// when its exponent E (10^(E-1) <= |v| < 10^E) has N - E >= 0 (|v| below
// 10^N); false otherwise, and in the rare case below. `E` is a first guess.
// With |v| = m 2^b (m the 64-bit significand, integer bit explicit) and
// k = N - E <= 27, |v| 10^k = m 5^k 2^(b+k):
// the product p = m 5^k is below 2^127, exact in 128 bits, so x = |v| 10^k =
// p / 2^t with t = -(b + k), and floor(x) = p >> t. E is right when
// 10^(N-1) <= floor(x) < 10^N (those bounds are whole, so floor(x) meets
// them as x does); otherwise it moves by one toward the right one, which it
// reaches or leaves the range of k. For t <= 0, x >= p >= m >= 2^63 > 10^N;
// for t >= 128, x < 2^-1 < 10^(N-1). One shift gives g = floor(2x) =
// p >> (t - 1), and with it floor(x) = floor(g / 2) (so floor(x) < 10^(N-1)
// exactly when g < 2 10^(N-1), and floor(x) >= 10^N when g >= 2 10^N) and
// the label's digits floor(x + 1/2) = floor((2x + 1) / 2) = (g + 1) >> 1
// (an exact half rounds up, away from zero), which is 10^N only when x
// rounds up to the next decade, whose label is 10...0 with exponent E + 1.
//
// For k > 27 (|v| below 10^(N-28)) the same g comes from 5^k = 5^r 5^(27 j)
// (k = 27 j + r, r < 27) with 5^(27 j) from Big_Fives as F 2^S: the
// product P = (m 5^r) F, of 127 and 128 bits, is exact in 256, and
// 2x = m 5^r 5^(27 j) 2^(b+k+1) lies in [P, P (1 + 2^-127)) 2^-D with
// D = -(S + b + k + 1), so in [P, P') 2^-D for P' = P + floor(P / 2^127) + 1.
// floor(2x) is then P >> D if that equals P' >> D; else false (for the right
// E, x < 10^18 < 2^60 and P' - P < 2^-66 2^D: 2x within 2^-66 of a whole
// number). P >= m F >= 2^190, so for D < 128
// floor(2x) >= 2^62 > 2 10^N (E too small), and for D >= 256 it is 0.
// (Inlined: called twice on the common path, it is a few instructions.)
//
// One step of it at k = N - E: floor(2x) into g (Scaled::Exact), or which
// way E is to move (t <= 0 or D < 128: E too small; t >= 128 or D >= 256:
// too large), or Unsure (beyond Big_Fives, or P >> D != P' >> D).
enum class Scaled { Exact, E_Too_Small, E_Too_Large, Unsure };

[[gnu::always_inline]] inline Scaled Twice_Scaled(const Bits& v, long k, Wide& g)
{
    const std::uint64_t m = v.significand;
    const long b = v.Binary_Exponent() - 64;
    if (k <= Exact_Tens) {
        const Wide p = Wide{m} * Fives[static_cast<std::size_t>(k)];
        const long t = -(b + k);
        if (t <= 0)
            return Scaled::E_Too_Small;
        if (t >= 128)
            return Scaled::E_Too_Large;
        g = p >> (t - 1);
        return Scaled::Exact;
    }
    const long j = k / Exact_Tens;
    if (j >= Five_Steps)
        return Scaled::Unsure;
    const Power_Of_Five& f = Big_Fives[static_cast<std::size_t>(j)];
    const Wide a = Wide{m} * Fives[static_cast<std::size_t>(k - j * Exact_Tens)];
    const long D = -(f.shift + b + k + 1);
    if (D < 128)
        return Scaled::E_Too_Small;
    if (D >= 256)
        return Scaled::E_Too_Large;
    // P = a F in four limbs: its low half `low`, its high half `high`.
    const std::uint64_t a0 = static_cast<std::uint64_t>(a);
    const std::uint64_t a1 = static_cast<std::uint64_t>(a >> 64);
    const Wide p00 = Wide{a0} * f.low, p01 = Wide{a0} * f.high;
    const Wide p10 = Wide{a1} * f.low, p11 = Wide{a1} * f.high;
    const Wide middle = (p00 >> 64) + static_cast<std::uint64_t>(p01) +
                        static_cast<std::uint64_t>(p10);
    const Wide low = (middle << 64) | static_cast<std::uint64_t>(p00);
    const Wide high = (middle >> 64) + (p01 >> 64) + (p10 >> 64) + p11;
    // P' = P + (P >> 127) + 1, P >> 127 = 2 high + (low >> 127) < 2^128 as
    // P < 2^255; the carries out of the low half go into the high.
    const Wide tail = (high << 1) | (low >> 127);
    const Wide low_plus = low + tail;
    const Wide high_plus = high + (low_plus < low) + (low_plus + 1 == 0);
    const int s = static_cast<int>(D - 128);
    g = high >> s;
    return g == high_plus >> s ? Scaled::Exact : Scaled::Unsure;
}

[[gnu::always_inline]] inline bool Round_Exactly(const Bits& v, int n, long E, Rounded& out)
{
    const std::uint64_t low_end = Whole_Tens[static_cast<std::size_t>(n - 1)];
    const std::uint64_t high_end = Whole_Tens[static_cast<std::size_t>(n)];
    for (;;) {
        const long k = n - E;
        if (k < 0)
            return false;
        Wide g;
        switch (Twice_Scaled(v, k, g)) {
        case Scaled::E_Too_Small:
            ++E;
            continue;
        case Scaled::E_Too_Large:
            --E;
            continue;
        case Scaled::Unsure:
            return false;
        case Scaled::Exact:
            break;
        }
        if (g < 2 * low_end) {
            --E;
            continue;
        }
        if (g >= 2 * high_end) {
            ++E;
            continue;
        }
        const std::uint64_t q = (static_cast<std::uint64_t>(g) + 1) >> 1;
        if (q == high_end)
            out = {low_end, E + 1};
        else
            out = {q, E};
        return true;
    }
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

namespace {

// What the quick tests below make of an interval.
enum class Quick {
    Certain,    // every real in it has the label `r` (of the sign `negative`)
    Uncertain,  // two labels at least
    Unknown,    // left to the exact expansion
};

Quick Quick_Scaled(Extended lo, Extended hi, int n, bool& negative, Rounded& r);

// The quick tests, for N <= 18. Where both ends are normal and lie within
// reach of Round_Exactly (for 9 digits, from 10^-19 to 10^9), their labels
// are exact and the interval's label is theirs if they agree: rounding is
// monotone, so every real between has it too. Otherwise lo and hi are
// scaled by powers of ten to N digits before the point (Scale): c roundings
// in all, so the computed scaled value s(v) satisfies
// |s(v) - v 10^k| <= ((1 + u)^c - 1) v 10^k < (c + 1) u v 10^k (u = 2^-64,
// c below 200 for any extended v). Widening by w = (c + 4) 2^-63 (a
// multiple of 2^-63, so 1 - w and 1 + w are exact) covers that and the
// rounding of the product with 1 -+ w: the computed s(lo)(1 - w) is at most
// lo 10^k and s(hi)(1 + w) at least hi 10^k. Both below 10^18 < 2^60, so
// adding 1/2 and taking the floor are exact, and equal floors within one
// decade [10^(N-1), 10^N) mean every real between rounds to the same N
// digits. Narrowing by the same w gives a core surely inside [lo, hi]: a
// midpoint j + 1/2 strictly inside the core proves two labels. Anything
// else (a midpoint within the widening, a power of ten within reach, ends
// not finite, not in order, zero or of two signs, or below the normal
// range) is Unknown.
[[gnu::always_inline]] inline Quick Quick_Label(const Extended& lo, const Extended& hi, int n, bool& negative,
                                                Rounded& r)
{
    // First from the bits alone: ends of one sign, both normal, in order
    // (|lo| <= |hi| when positive, |hi| <= |lo| when negative) and within
    // reach of Round_Exactly.
    {
        const Bits a(lo), b(hi);
        if (a.Negative() == b.Negative() && a.Normal() && b.Normal()) {
            const Bits& small = a.Negative() ? b : a;
            const Bits& large = a.Negative() ? a : b;
            if (!Not_Above(small, large))
                return Quick_Scaled(lo, hi, n, negative, r);
            negative = a.Negative();
            // Most often both ends lie in the decade the small end's guess
            // gives: Round_Exactly's first step for each at that E, which
            // is its whole work where floor(2x) of the small end is at
            // least 2 10^(N-1) and that of the large end below 2 10^N (so
            // both are in range, the large end's being the larger); their
            // labels then agree exactly when their digits do.
            {
                const long E = Decade_Guess(small);
                const long k = n - E;
                Wide g_small, g_large;
                const std::uint64_t low_end = Whole_Tens[static_cast<std::size_t>(n - 1)];
                const std::uint64_t high_end = Whole_Tens[static_cast<std::size_t>(n)];
                if (k >= 0 && Twice_Scaled(small, k, g_small) == Scaled::Exact &&
                    Twice_Scaled(large, k, g_large) == Scaled::Exact &&
                    g_small >= 2 * low_end && g_large < 2 * high_end) {
                    const std::uint64_t q = (static_cast<std::uint64_t>(g_small) + 1) >> 1;
                    if (q != (static_cast<std::uint64_t>(g_large) + 1) >> 1)
                        return Quick::Uncertain;
                    r = q == high_end ? Rounded{low_end, E + 1} : Rounded{q, E};
                    return Quick::Certain;
                }
            }
            // Each end from its own first guess, so that neither waits for
            // the other's result.
            Rounded r_large{};
            if (Round_Exactly(small, n, Decade_Guess(small), r) &&
                Round_Exactly(large, n, Decade_Guess(large), r_large))
                return r == r_large ? Quick::Certain : Quick::Uncertain;
        }
    }
    return Quick_Scaled(lo, hi, n, negative, r);
}

// The scaled test of Quick_Label, for the ends the integer test leaves (of
// magnitude 10^N or more, subnormal, or of no clear sign or order), out of
// line so that the common path stays short.
[[gnu::noinline]] Quick Quick_Scaled(Extended lo, Extended hi, int n, bool& negative, Rounded& r)
{
    if (!(lo <= hi) || !std::isfinite(lo) || !std::isfinite(hi) || (lo <= 0 && hi >= 0))
        return Quick::Unknown;
    negative = hi < 0;
    if (negative) {
        const Extended t = -lo;
        lo = -hi;
        hi = t;
    }
    if (lo < 0x1p-16382L)
        return Quick::Unknown;
    // 10^(E-1) <= lo < 10^E, first guessed, then mended until the scaled
    // value lies in [10^(N-1), 10^N).
    long E = Decimal_Exponent_Guess(Bits(lo).Binary_Exponent());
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
            // A whole number below 2^60: converted exactly.
            const auto q = static_cast<std::uint64_t>(static_cast<std::int64_t>(d_lo));
            if (q == Whole_Tens[static_cast<std::size_t>(n)])  // rounded up to 10^N
                r = {Whole_Tens[static_cast<std::size_t>(n - 1)], E + 1};
            else
                r = {q, E};
            return Quick::Certain;
        }
        const Extended core_lo = s_lo * (1 + w), core_hi = s_hi * (1 - w);
        if (core_hi - core_lo >= 1)
            return Quick::Uncertain;
        const Extended h = d_lo + 0.5L;
        if (h > core_lo && h <= core_hi)
            return Quick::Uncertain;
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
            r = {Whole_Tens[static_cast<std::size_t>(n - 1)], E + 1};
            return Quick::Certain;
        }
    }
    return Quick::Unknown;
}

// The finite label of Quick_Label's result, its digits written into
// `l.digits` (empty on entry).
void Set_Label(Label& l, bool negative, const Rounded& r, int n)
{
    l.kind = Label::Kind::Finite;
    l.negative = negative;
    l.exponent = r.exponent;
    Write_Digits(r.q, n, l.digits);
}

// Ends of up to this many digits go to Quick_Label first.
constexpr int Quick_Digits = 18;

// The label of [lo, hi] from the two ends' printed decimals, for what
// Quick_Label leaves.
std::optional<Label> Label_By_Printing(Extended lo, Extended hi, int n)
{
    std::optional<Label> result;
    if (!(lo <= hi) || !std::isfinite(lo) || !std::isfinite(hi))
        return result;
    if (lo == 0 && hi == 0) {
        result.emplace();
        return result;
    }
    if (lo <= 0 && hi >= 0)
        return result;
    const bool negative = hi < 0;
    if (negative) {
        const Extended t = -lo;
        lo = -hi;
        hi = t;
    }
    Label a = Label_Of_Extended(lo, n), b = Label_Of_Extended(hi, n);
    if (a == b) {
        a.negative = negative;
        result = std::move(a);
    }
    return result;
}

}  // namespace

// Every path returns the one object `result`, so the label is built where
// the caller receives it, its digits written into the string in place.
std::optional<Label> Label_If_Certain(const Extended& lo, const Extended& hi, int n)
{
    std::optional<Label> result;
    if (n <= Quick_Digits) {
        bool negative = false;
        Rounded r{};
        switch (Quick_Label(lo, hi, n, negative, r)) {
        case Quick::Certain:
            Set_Label(result.emplace(), negative, r, n);
            return result;
        case Quick::Uncertain:
            return result;
        case Quick::Unknown:
            break;
        }
    }
    result = Label_By_Printing(lo, hi, n);
    return result;
}

bool Label_If_Certain(const Extended& lo, const Extended& hi, int n, Label& label)
{
    if (n <= Quick_Digits) {
        bool negative = false;
        Rounded r{};
        switch (Quick_Label(lo, hi, n, negative, r)) {
        case Quick::Certain:
            label.digits.clear();
            Set_Label(label, negative, r, n);
            return true;
        case Quick::Uncertain:
            return false;
        case Quick::Unknown:
            break;
        }
    }
    std::optional<Label> l = Label_By_Printing(lo, hi, n);
    if (!l)
        return false;
    label = std::move(*l);
    return true;
}

bool Is_Label_Certain(const Extended& lo, const Extended& hi, int n)
{
    if (n <= Quick_Digits) {
        bool negative = false;
        Rounded r{};
        switch (Quick_Label(lo, hi, n, negative, r)) {
        case Quick::Certain:
            return true;
        case Quick::Uncertain:
            return false;
        case Quick::Unknown:
            break;
        }
    }
    return Label_By_Printing(lo, hi, n).has_value();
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
