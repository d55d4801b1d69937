#include "convert.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "label.h"
#include "typed_number.h"

namespace {

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

std::string_view Sep_Or_Dot(std::string_view sep) { return sep.empty() ? "." : sep; }

// strtold reads the process locale's radix; this one always reads '.'.
locale_t C_Locale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", nullptr);
    return loc;
}

// 0.d1d2... x 10^E: a value at or above 0.1 x 10^4934 exceeds the largest
// extended value (about 1.19e4932); one below 10^-4960 is under half the
// smallest subnormal (about 3.6e-4951) and rounds to zero.
constexpr std::int64_t Max_Lead_Exp = 4933;
constexpr std::int64_t Min_Lead_Exp = -4960;

int Hex_Value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Extended> Str_To_Real(std::string_view text, std::string_view sep)
{
    // The grammar's one scanner (typed_number.h): significant digits only, as
    // 0.ddd x 10^lead_exp, the written exponent read up to a cap that still
    // tells overflow from underflow.
    const std::optional<Scanned_Number> scanned = Scan_Number(text, sep);
    if (!scanned)
        return std::nullopt;
    const Decimal& d = scanned->decimal;
    const bool negative = d.negative;
    if (d.digits.empty())
        return negative ? -0.0L : 0.0L;
    const std::int64_t lead_exp = d.exponent;
    if (lead_exp > Max_Lead_Exp)
        return std::nullopt;
    if (lead_exp < Min_Lead_Exp)
        return negative ? -0.0L : 0.0L;

    std::string normal = negative ? "-0." : "0.";
    normal += d.digits;
    normal += 'e';
    normal += std::to_string(lead_exp);

    const locale_t loc = C_Locale();
    if (loc == nullptr)
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const Extended value = strtold_l(normal.c_str(), &end, loc);
    if (end != normal.c_str() + normal.size())
        return std::nullopt;
    // Underflow also sets ERANGE but yields zero or a subnormal, which is kept.
    if (std::isinf(value))
        return std::nullopt;
    return value;
}

std::optional<std::int32_t> Str_To_Int(std::string_view text)
{
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && text[i] == ' ')
        ++i;
    if (i == n)
        return std::nullopt;

    bool hex = false;
    if (text[i] == '$' || text[i] == 'x' || text[i] == 'X') {
        hex = true;
        i += 1;
    } else if (text[i] == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }

    if (hex) {
        if (i == n)
            return std::nullopt;
        std::uint32_t pattern = 0;
        int significant = 0;
        for (; i < n; ++i) {
            const int d = Hex_Value(text[i]);
            if (d < 0)
                return std::nullopt;
            if (significant == 0 && d == 0)
                continue;
            if (++significant > 8)
                return std::nullopt;
            pattern = (pattern << 4) | static_cast<std::uint32_t>(d);
        }
        return static_cast<std::int32_t>(pattern);
    }

    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    if (i == n)
        return std::nullopt;
    // Held below a cap just past the 32-bit range, so long texts cannot wrap.
    constexpr std::int64_t cap = std::int64_t{1} << 32;
    std::int64_t magnitude = 0;
    for (; i < n; ++i) {
        if (!Is_Digit(text[i]))
            return std::nullopt;
        magnitude = std::min(magnitude * 10 + (text[i] - '0'), cap);
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::string Format_General(Extended x, std::string_view sep)
{
    if (std::isnan(x))
        return "NAN";
    if (std::isinf(x))
        return x > 0 ? "INF" : "-INF";
    return Format_Label(Label_Of_Extended(x, Default_Digits), Sep_Or_Dot(sep));
}
