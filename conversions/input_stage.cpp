/*
 * Reads the Calculate command's p and then its df, stopping at the first refusal, and leaves df in
 * the shared Chi_DF.
 */
#include "input_stage.h"

#include "chi_square.h"
#include "convert.h"

std::optional<Calc_Input> Read_Input(std::string_view p_text, std::string_view df_text,
                                     std::string_view sep)
{
    const std::optional<Extended> p = Str_To_Real(p_text, sep);
    if (!p)
        return std::nullopt;
    // For p = 0.95, q = 0.05 passes; p >= 1 or p <= 0 puts q outside (0, 1).
    const Extended q = 1 - *p;
    if (!(q > 0 && q < 1))
        return std::nullopt;

    const std::optional<std::int32_t> df = Str_To_Int(df_text);
    if (!df)
        return std::nullopt;
    Chi_DF = *df;
    if (Chi_DF < 1)
        return std::nullopt;
    return Calc_Input{*p, Chi_DF};
}
