// Str_To_Int on arbitrary bytes, compared with a reading built another way:
// the text is classified by its prefix and the digits handed to
// std::from_chars, which reports values out of range itself.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "convert.h"

namespace {

std::optional<std::int32_t> Reference_Read(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    std::string_view hex;
    bool is_hex = true;
    if (text.starts_with("0x") || text.starts_with("0X"))
        hex = text.substr(2);
    else if (text.starts_with("$") || text.starts_with("x") || text.starts_with("X"))
        hex = text.substr(1);
    else
        is_hex = false;

    if (is_hex) {
        if (hex.empty())
            return std::nullopt;
        std::uint64_t v = 0;
        const auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
        if (end != hex.data() + hex.size())
            return std::nullopt;  // not hexadecimal all through ("-" is refused here too)
        const std::size_t first = hex.find_first_not_of('0');
        const std::size_t significant = first == std::string_view::npos ? 0 : hex.size() - first;
        if (significant > 8)
            return std::nullopt;
        if (ec != std::errc{})
            std::abort();  // cannot happen with at most 8 significant digits
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    }

    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;  // from_chars would read a second sign
    std::int64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (end != text.data() + text.size() || ec != std::errc{})
        return std::nullopt;
    const std::int64_t v = negative ? -magnitude : magnitude;
    if (v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int32_t> got = Str_To_Int(text);
    const std::optional<std::int32_t> want = Reference_Read(text);
    if (got != want) {
        const auto shown = [](const std::optional<std::int32_t>& v) {
            return v ? std::to_string(*v) : std::string("a refusal");
        };
        std::fprintf(stderr, "Str_To_Int gives %s, the reference %s\n", shown(got).c_str(),
                     shown(want).c_str());
        std::abort();
    }
    return 0;
}
