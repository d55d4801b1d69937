#include "decimal_separator.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <iterator>
#include <string_view>

namespace {

// The decimal point of the languages that write a comma, for a locale the
// C library does not have (CLDR's, which the toolkit's windows use), and
// the territories of those languages that write a point.
constexpr std::string_view Comma_Languages[] = {
    "af", "az", "be", "bg", "bs", "ca", "cs", "da", "de", "el", "es", "et", "eu", "fi", "fo", "fr",
    "gl", "hr", "hu", "hy", "id", "is", "it", "ka", "kk", "ky", "lt", "lv", "mk", "nb", "nl", "nn",
    "no", "pl", "pt", "ro", "ru", "sk", "sl", "sq", "sr", "sv", "tr", "uk", "uz", "vi"};
constexpr std::string_view Point_Territories[] = {"de_CH", "de_LI", "it_CH", "es_MX", "es_US"};

}  // namespace

std::string Locale_Decimal_Separator()
{
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        name = std::getenv(variable);
        if (name != nullptr && *name != '\0')
            break;
        name = nullptr;
    }
    const std::string_view n = name != nullptr ? name : "C";
    if (n == "C" || n == "POSIX" || n.starts_with("C."))
        return ".";
    // The program's own LC_NUMERIC (setlocale) when it is that locale, as
    // it is once the program has set its locale from the environment; else
    // a locale of its own for the question (newlocale, which leaves a few
    // bytes allocated where LOCPATH is set).
    if (const char* current = std::setlocale(LC_NUMERIC, nullptr);
        current != nullptr && n == current)
        return ::nl_langinfo(RADIXCHAR);
    if (const locale_t numeric = ::newlocale(LC_NUMERIC_MASK, name, locale_t(0))) {
        const std::string point = ::nl_langinfo_l(RADIXCHAR, numeric);
        ::freelocale(numeric);
        if (!point.empty())
            return point;
    }
    // language[_territory][.codeset][@modifier]
    const std::string_view language_territory = n.substr(0, n.find_first_of(".@"));
    const std::string_view language = language_territory.substr(0, language_territory.find('_'));
    const auto has = [](const auto& list, std::string_view item) {
        return std::find(std::begin(list), std::end(list), item) != std::end(list);
    };
    return has(Comma_Languages, language) && !has(Point_Territories, language_territory) ? ","
                                                                                         : ".";
}
