/*
 * Turns the typed df and p lists into numbers. Split cuts text at any separator character and
 * drops empty pieces. Each reader refuses the whole list on the first bad item, or when no item is
 * left. Read_DF_Items makes every item a span, with a single df as a span of one, and DF_Count
 * sums their lengths.
 */
#include "number_lists.h"

#include <string>

#include "convert.h"

namespace {

// Runs of separators give no empty items: in "1,,2" the second comma ends a piece where end ==
// start, which is skipped. The loop runs while start <= size so that the last item, which ends at
// text.size(), is taken; start then passes the size and the loop stops.
std::vector<std::string_view> Split(std::string_view text, std::string_view separators)
{
    std::vector<std::string_view> items;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find_first_of(separators, start), text.size());
        if (end > start)
            items.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

std::optional<std::int32_t> Read_DF(std::string_view text)
{
    const auto df = Str_To_Int(text);
    if (!df || *df < 1)
        return std::nullopt;
    return df;
}

}  // namespace

std::optional<std::vector<DF_Span>> Read_DF_Items(std::string_view text)
{
    std::vector<DF_Span> spans;
    for (const std::string_view item : Split(text, ",; \t")) {
        // A range's "-" follows its first number; a leading "-" is a sign.
        const std::size_t dash = item.find('-', 1);
        if (dash == std::string_view::npos) {
            const auto df = Read_DF(item);
            if (!df)
                return std::nullopt;
            spans.push_back({*df, *df});
            continue;
        }
        const auto first = Read_DF(item.substr(0, dash));
        const auto last = Read_DF(item.substr(dash + 1));
        // A reversed range such as "30-1" refuses the whole list.
        if (!first || !last || *first > *last)
            return std::nullopt;
        spans.push_back({*first, *last});
    }
    if (spans.empty())
        return std::nullopt;
    return spans;
}

std::optional<std::vector<Extended>> Read_P_Items(std::string_view text, std::string_view sep)
{
    const std::string separators = sep == "," ? "; \t" : ",; \t";
    std::vector<Extended> ps;
    for (const std::string_view item : Split(text, separators)) {
        const auto p = Str_To_Real(item, sep);
        if (!p || !(*p > 0 && *p < 1))
            return std::nullopt;
        ps.push_back(*p);
    }
    if (ps.empty())
        return std::nullopt;
    return ps;
}

std::int64_t DF_Count(const std::vector<DF_Span>& spans)
{
    std::int64_t n = 0;
    for (const DF_Span& s : spans)
        n += std::int64_t(s.last) - s.first + 1;
    return n;
}
