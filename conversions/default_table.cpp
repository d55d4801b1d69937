/*
 * Writes the default table's lists as a user types them: ranges joined by ", ", and each
 * probability with sep in place of its ".".
 */
#include "default_table.h"

std::string Default_Table_DF_Text()
{
    std::string text;
    for (const DF_Range& r : Default_Table_DF) {
        if (!text.empty())
            text += ", ";
        text += std::to_string(r.first);
        // A one-df range such as {40, 40} is written as "40" alone.
        if (r.last != r.first)
            text += '-' + std::to_string(r.last);
    }
    return text;
}

std::string Default_Table_P_Text(std::string_view sep)
{
    std::string text;
    for (const std::string_view p : Default_Table_P) {
        if (!text.empty())
            text += ' ';
        const std::size_t point = p.find('.');
        text += p.substr(0, point);
        if (point != std::string_view::npos) {
            text += sep;
            text += p.substr(point + 1);
        }
    }
    return text;
}
