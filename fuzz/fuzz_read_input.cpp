// The Calculate command's input stage on two arbitrary texts: the input up
// to its first newline is p, the rest df. Checked with "." and ",": an
// accepted input has 0 < q < 1, q = 1 - p and df >= 1 stored in Chi_DF; a
// refused p leaves Chi_DF unread; and accepting agrees with reading each
// text on its own.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "chi_square.h"
#include "convert.h"
#include "input_stage.h"

namespace {

constexpr std::int32_t Untouched = -123456789;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "Read_Input: %s\n", what);
    std::abort();
}

void Check(std::string_view p_text, std::string_view df_text, std::string_view sep)
{
    Chi_DF = Untouched;
    const std::optional<Calc_Input> in = Read_Input(p_text, df_text, sep);

    const std::optional<Extended> p = Str_To_Real(p_text, sep);
    const bool p_ok = p && 1 - *p > 0 && 1 - *p < 1;
    const std::optional<std::int32_t> df = Str_To_Int(df_text);
    if (!p_ok) {
        if (in)
            Fail("accepted a p it must refuse");
        if (Chi_DF != Untouched)
            Fail("read df after refusing p");
        return;
    }
    if (!df) {
        if (in)
            Fail("accepted a df that does not read");
        return;
    }
    if (Chi_DF != *df)
        Fail("did not store the df it read");
    if (*df < 1) {
        if (in)
            Fail("accepted a df below 1");
        return;
    }
    if (!in)
        Fail("refused a valid input");
    if (!(in->p == *p) || !(1 - in->p > 0 && 1 - in->p < 1))
        Fail("p does not agree");
    if (in->df != *df || in->df < 1 || Chi_DF != in->df)
        Fail("df does not agree");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::size_t nl = all.find('\n');
    const std::string_view p_text = all.substr(0, nl);
    const std::string_view df_text = nl == std::string_view::npos ? std::string_view{}
                                                                  : all.substr(nl + 1);
    Check(p_text, df_text, ".");
    Check(p_text, df_text, ",");
    return 0;
}
