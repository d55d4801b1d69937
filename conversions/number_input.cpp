/*
 * Reads command-line and window text into range-checked numbers, each reader calling Str_To_Real
 * or Str_To_Int and then bounding the value, with nullopt for the first refused item. The list
 * readers split with Split_At, taking "," as a separator only when it is not the decimal
 * separator. Read_Real_DF_List tries each item as a whole df, then a real df, then a range.
 */
#include "number_input.h"

#include <cmath>
#include <limits>

#include "convert.h"

namespace {

// The items of a list, split at runs of any of the separators.
std::vector<std::string_view> Split_At(std::string_view text, std::string_view separators)
{
    std::vector<std::string_view> items;
    std::size_t i = 0;
    // Each pass skips a run of separators and takes the item up to the next one, so "1,, 2" gives
    // "1" and "2", and a text of separators only gives no items.
    while (i < text.size()) {
        i = text.find_first_not_of(separators, i);
        if (i == std::string_view::npos)
            break;
        std::size_t end = text.find_first_of(separators, i);
        if (end == std::string_view::npos)
            end = text.size();
        items.push_back(text.substr(i, end - i));
        i = end;
    }
    return items;
}

}  // namespace

std::optional<Extended> Read_Probability(std::string_view text, std::string_view sep)
{
    const std::optional<Extended> p = Str_To_Real(text, sep);
    // min() is the smallest normal value, so 0, subnormals and 1 are all refused.
    if (!p || !(*p >= std::numeric_limits<Extended>::min() && *p < 1))
        return std::nullopt;
    return p;
}

std::optional<Extended> Read_Statistic(std::string_view text, std::string_view sep)
{
    const std::optional<Extended> x = Str_To_Real(text, sep);
    // Written as !(x >= 0) so that -0.0, which compares equal to 0, passes while negatives fail.
    if (!x || !(*x >= 0))
        return std::nullopt;
    return x;
}

std::optional<std::int32_t> Read_Degrees(std::string_view text)
{
    const std::optional<std::int32_t> df = Str_To_Int(text);
    if (!df || *df < 1)
        return std::nullopt;
    return df;
}

std::vector<std::string_view> Split_Fields(std::string_view line) { return Split_At(line, " \t"); }

bool Is_Blank(std::string_view line) { return line.find_first_not_of(" \t") == line.npos; }

std::optional<std::vector<DF_Range>> Read_DF_List(std::string_view text)
{
    std::vector<DF_Range> ranges;
    for (const std::string_view item : Split_At(text, ",; \t")) {
        // A "-" at the start is a sign, which Read_Degrees refuses; anywhere
        // else it joins the two ends of a range.
        const std::size_t dash = item.find('-', 1);
        const auto first = Read_Degrees(item.substr(0, dash));
        const auto last = dash == item.npos ? first : Read_Degrees(item.substr(dash + 1));
        // A reversed range such as "5-3" is refused, and so is "5-", whose empty end does not
        // read.
        if (!first || !last || *first > *last)
            return std::nullopt;
        ranges.push_back({*first, *last});
    }
    if (ranges.empty())
        return std::nullopt;
    return ranges;
}

std::int64_t DF_Count(const std::vector<DF_Range>& ranges)
{
    std::int64_t n = 0;
    // Widened to 64 bits before subtracting, so {1, INT32_MAX} counts 2147483647 without overflow.
    for (const DF_Range& r : ranges)
        n += std::int64_t(r.last) - r.first + 1;
    return n;
}

std::vector<std::string_view> Split_P_List(std::string_view text, std::string_view sep)
{
    // With "," as the decimal separator "0,5" stays one item, so only ";", spaces and tabs
    // separate.
    return Split_At(text, sep == "," ? "; \t" : ",; \t");
}

std::optional<std::vector<Extended>> Read_P_List(std::string_view text, std::string_view sep)
{
    std::vector<Extended> ps;
    for (const std::string_view item : Split_P_List(text, sep)) {
        const auto p = Read_Probability(item, sep);
        if (!p)
            return std::nullopt;
        ps.push_back(*p);
    }
    if (ps.empty())
        return std::nullopt;
    return ps;
}

std::optional<Extended> Read_Real_Degrees(std::string_view text, std::string_view sep)
{
    // Tried first so that a hexadecimal whole df such as "$10", which Str_To_Real does not read,
    // is still taken.
    if (const std::optional<std::int32_t> whole = Read_Degrees(text))
        return static_cast<Extended>(*whole);
    const std::optional<Extended> df = Str_To_Real(text, sep);
    // Zero, a negative df and a decimal that rounded to zero are refused here.
    if (!df || !(*df > 0) || !std::isfinite(*df))
        return std::nullopt;
    return df;
}

std::optional<std::vector<DF_Item>> Read_Real_DF_List(std::string_view text, std::string_view sep)
{
    std::vector<DF_Item> items;
    for (const std::string_view item : Split_P_List(text, sep)) {
        if (const std::optional<std::int32_t> whole = Read_Degrees(item)) {
            // A whole df is kept as a one-df range with an empty real view.
            items.push_back({{*whole, *whole}, {}, static_cast<Extended>(*whole)});
            continue;
        }
        // A real df before a range: "1e-3" holds a "-" and no range.
        if (const std::optional<Extended> df = Read_Real_Degrees(item, sep)) {
            items.push_back({{0, -1}, item, *df});
            continue;
        }
        // Only a range is left to try; "3-7" splits at the dash found past the first character.
        const std::size_t dash = item.find('-', 1);
        if (dash == item.npos)
            return std::nullopt;
        const auto first = Read_Degrees(item.substr(0, dash));
        const auto last = Read_Degrees(item.substr(dash + 1));
        if (!first || !last || *first > *last)
            return std::nullopt;
        items.push_back({{*first, *last}, {}, static_cast<Extended>(*first)});
    }
    if (items.empty())
        return std::nullopt;
    return items;
}
