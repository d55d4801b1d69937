// Str_To_Real on arbitrary bytes, with "." and with "," as the separator.
// Every answer is compared with a reading of the same text built another
// way (split at the exponent and the separator, then glibc's strtold_l in
// the "C" locale on the pieces), bit for bit; and every accepted value is
// written with Format_General and read back to within 9 digits.
#include <locale.h>
#include <stdlib.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "convert.h"
#include "nine_digit_bound.h"

namespace {

bool All_Digits(std::string_view s)
{
    for (const char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Reads text independently of Str_To_Real. For example, "-1,5e3" with separator "," splits into
// sign "-", integer part "1", fraction "5" and exponent "3". These are rebuilt as "-1.5e3" and
// give -1500.
std::optional<Extended> Reference_Read(std::string_view text, std::string_view sep)
{
    // Only spaces are trimmed, not tabs or other whitespace.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    std::string sign;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        sign = text.front();
        text.remove_prefix(1);
    }
    std::string_view mantissa = text;
    std::string_view exponent;
    bool has_exponent = false;
    // The split happens at the first 'e' or 'E', and the separator is searched for only before it.
    if (const std::size_t e = text.find_first_of("eE"); e != std::string_view::npos) {
        mantissa = text.substr(0, e);
        exponent = text.substr(e + 1);
        has_exponent = true;
    }
    std::string_view before = mantissa, after;
    bool has_sep = false;
    if (const std::size_t s = mantissa.find(sep); s != std::string_view::npos) {
        before = mantissa.substr(0, s);
        after = mantissa.substr(s + sep.size());
        has_sep = true;
    }
    if (!All_Digits(before) || !All_Digits(after) || (before.empty() && after.empty() && !has_sep))
        return std::nullopt;
    std::string exp_sign;
    if (!exponent.empty() && (exponent.front() == '+' || exponent.front() == '-')) {
        exp_sign = exponent.front();
        exponent.remove_prefix(1);
    }
    if (has_exponent && !All_Digits(exponent))
        return std::nullopt;
    // Returns signed zero directly, so the sign of "-." or "-,e" survives.
    if (before.empty() && after.empty())
        return sign == "-" ? -0.0L : 0.0L;

    std::string c_text = sign;
    // An empty integer part becomes "0", so ",5" turns into "0.5e0".
    c_text.append(before.empty() ? "0" : before).append(".").append(after);
    c_text.append("e").append(exp_sign).append(exponent.empty() ? "0" : exponent);
    // Built once. The "C" locale makes "." the decimal point whatever locale the process uses.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    char* end = nullptr;
    const Extended v = strtold_l(c_text.c_str(), &end, c_locale);
    // The rebuilt text is meant to be fully readable, so a partial read aborts.
    if (end != c_text.c_str() + c_text.size()) {
        std::fprintf(stderr, "reference could not read its own text %s\n", c_text.c_str());
        std::abort();
    }
    // Overflow to infinity counts as a refusal, while results that underflow are kept.
    if (std::isinf(v))
        return std::nullopt;
    return v;
}

void Check(std::string_view text, std::string_view sep)
{
    const std::optional<Extended> got = Str_To_Real(text, sep);
    const std::optional<Extended> want = Reference_Read(text, sep);
    if (got.has_value() != want.has_value()) {
        std::fprintf(stderr, "Str_To_Real %s, the reference %s (separator \"%.*s\")\n",
                     got ? "accepts" : "refuses", want ? "accepts" : "refuses",
                     static_cast<int>(sep.size()), sep.data());
        std::abort();
    }
    if (!got)
        return;
    // `==` alone treats -0 and +0 as equal, so the sign bits are compared too.
    if (!(*got == *want) || std::signbit(*got) != std::signbit(*want)) {
        std::fprintf(stderr, "Str_To_Real %.21Lg, the reference %.21Lg\n", *got, *want);
        std::abort();
    }

    const Extended x = std::fabs(*got);
    // Zero and magnitudes at or above Nine_Digit_Top skip the round trip.
    if (x == 0 || x >= Nine_Digit_Top)
        return;
    const std::string shown = Format_General(*got, sep);
    const std::optional<Extended> back = Str_To_Real(shown, sep);
    if (!back || std::signbit(*back) != std::signbit(*got) ||
        !Within_Nine_Digits(x, std::fabs(*back))) {
        if (back)
            std::fprintf(stderr, "%.21Lg is written \"%s\", which reads back as %.21Lg\n", *got,
                         shown.c_str(), *back);
        else
            std::fprintf(stderr, "%.21Lg is written \"%s\", which does not read\n", *got,
                         shown.c_str());
        std::abort();
    }
}

}  // namespace

// Checks each input under both separators and always returns 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Check(text, ".");
    Check(text, ",");
    return 0;
}
