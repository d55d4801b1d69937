// Tests from counts: independence (homogeneity) of an r x c table, goodness
// of fit of k classes, and the variance of a normal sample against sigma0^2.
// Pearson's X^2 and the Yates form, the expected counts, contributions,
// residuals and Cramer's V are exact rationals or roots of them (computed
// from the integer counts), so their labels are those of the exact values;
// every p-value is the engine's label for the exact statistic
// (stat_engine.h); G is enclosed in ball arithmetic and its label and its
// p-value's decided as argued in stat_tests.cpp; the confidence intervals'
// ends from the engine's quantiles and exact division. All at `digits`.
// Agresti, Categorical Data Analysis (3rd ed., 2013), sections 2.4, 3.1-3.2
// for the statistics and residuals; Fisher's test in counts_exact.h.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "label.h"
#include "real.h"

// Every refusal of an input: what() is the sentence shown (Japanese), naming
// the row and column or the value. Where it is known, also the place, for a
// window to mark: the cell (row and column from 0; a goodness of fit's
// observed counts are row 0, its expected values row 1), a whole row (col
// -1) or column (row -1), or the value by its field name ("n", "s2",
// "sigma0_squared", "alpha", "expected", "estimated").
class Stat_Input_Error : public std::runtime_error {
public:
    explicit Stat_Input_Error(const std::string& what, int row = -1, int col = -1,
                              std::string field = {})
        : std::runtime_error(what), row_(row), col_(col), field_(std::move(field))
    {
    }
    int row() const { return row_; }
    int col() const { return col_; }
    const std::string& field() const { return field_; }

private:
    int row_;
    int col_;
    std::string field_;
};

// The largest table, count and total taken.
inline constexpr int Max_Table_Side = 100;
inline constexpr std::int64_t Max_Count = 1'000'000'000'000'000;      // 10^15
inline constexpr std::int64_t Max_Total = 1'000'000'000'000'000'000;  // 10^18

// A table of text cells as read from a file or the clipboard: comma-, tab-
// or space-separated (tabs if any line has one, else commas if any has one,
// else runs of spaces); blank lines and lines starting with # skipped; a
// first line with a field that does not read as a number is a header, a
// first column of such fields (from the second line on) the row labels.
struct Text_Table {
    std::vector<std::string> column_labels;  // empty without a header
    std::vector<std::string> row_labels;     // empty without a label column
    std::vector<std::vector<std::string>> cells;
};
Text_Table Parse_Table_Text(std::string_view text);  // throws Stat_Input_Error (ragged rows)

struct Count_Table {
    int rows = 0;
    int cols = 0;
    std::vector<std::int64_t> counts;  // row by row
    std::int64_t at(int i, int j) const { return counts[static_cast<std::size_t>(i * cols + j)]; }
};
// Counts: whole numbers from 0 to Max_Count, at least 2 rows and 2 columns
// (at most Max_Table_Side), no row or column of total 0, the total at most
// Max_Total. Throws Stat_Input_Error naming the row and column.
Count_Table Read_Count_Table(const Text_Table& table);
// The same checks on counts already read (the window's grid).
void Check_Count_Table(const Count_Table& table);

// A shown number: its label and the nearest extended value (for pictures).
struct Shown {
    Label label;
    Extended value = 0;
};
// A p-value. `certified` is false only where the label could not be decided
// (the arbiter's cap on precision and time reached);
// `below_range` when the value lies below the smallest normal extended
// number (the label is then empty and the report says so).
struct P_Value {
    Label label;
    Extended value = 0;
    bool certified = true;
    bool below_range = false;
};

struct Fisher_Result {
    bool computed = false;
    std::string note;  // why not, when not computed
    P_Value two_sided;
    std::optional<P_Value> less;     // 2 x 2: P(X <= a), a the top-left count
    std::optional<P_Value> greater;  // 2 x 2: P(X >= a)
};

struct Independence_Options {
    bool yates = false;  // 2 x 2 only; refused otherwise
    bool fisher = true;  // 2 x 2 always; larger tables within the work limit
    std::int64_t fisher_max_steps = 5'000'000;
    int digits = Default_Digits;
};

struct Independence_Result {
    int rows = 0, cols = 0;
    std::int64_t total = 0;
    Shown statistic;  // Pearson's X^2 (without the correction)
    std::int32_t df = 0;
    P_Value p_value;
    bool yates_applied = false;
    Shown yates_statistic;
    P_Value yates_p_value;
    Shown g_statistic;
    P_Value g_p_value;
    Shown cramers_v;                                        // phi (its absolute value) for 2 x 2
    std::vector<Shown> expected, contributions, residuals;  // row by row
    Shown min_expected;
    int cells_below_5 = 0;
    int cells_below_1 = 0;
    std::optional<Fisher_Result> fisher;
    std::vector<std::string> warnings;
};
Independence_Result Test_Independence(const Count_Table& table,
                                      const Independence_Options& options = {});

enum class Expected_Kind { Uniform, Proportions, Counts };
// Expected values as typed: proportions when every one reads as a number of
// at most 1, else expected counts (Uniform for none).
Expected_Kind Expected_Kind_Of(const std::vector<std::string>& expected);
struct Fit_Options {
    Expected_Kind kind = Expected_Kind::Uniform;
    // Decimals as typed, one a class (proportions within 1e-9 of summing to
    // 1, expected counts any positive numbers; both rescaled to the total).
    std::vector<std::string> expected;
    int estimated = 0;  // parameters estimated from the data: df = k - 1 - m
    int digits = Default_Digits;
};
struct Fit_Result {
    int classes = 0;
    std::int64_t total = 0;
    Shown statistic;
    std::int32_t df = 0;
    P_Value p_value;
    Shown g_statistic;
    P_Value g_p_value;
    Shown cohens_w;                                         // sqrt(X^2 / N)
    std::vector<Shown> expected, contributions, residuals;  // residual (O - E)/sqrt(E)
    Shown min_expected;
    int cells_below_5 = 0;
    int cells_below_1 = 0;
    std::vector<std::string> warnings;
};
// observed: k >= 2 counts (text cells, as for a table). Throws
// Stat_Input_Error naming the class or the value.
Fit_Result Test_Goodness_Of_Fit(const std::vector<std::string>& observed,
                                const Fit_Options& options = {});

struct Variance_Input {
    // Either n and s^2, or the data values (n >= 2 of them); decimals.
    std::string n;
    std::string s2;
    std::vector<std::string> data;
    std::string sigma0_squared = "1";
    std::string alpha = "0.05";
    int digits = Default_Digits;
};
struct Interval {
    Shown lower, upper;
};
struct Variance_Result {
    std::int64_t n = 0;
    Shown s2;
    Shown statistic;       // (n - 1) s^2 / sigma0^2
    Shown variance_ratio;  // s^2 / sigma0^2
    std::int32_t df = 0;
    P_Value p_upper, p_lower, p_two_sided;
    Shown alpha;
    Interval ci_variance, ci_sd;                       // two-sided, level 1 - alpha
    Shown variance_lower_bound, variance_upper_bound;  // one-sided, level 1 - alpha
    Shown sd_lower_bound, sd_upper_bound;
    // Every end's label correct (else the last digit is in doubt: a
    // quantile beyond the engine's 100 digits or outside the extended range).
    bool intervals_certified = true;
    std::vector<std::string> warnings;
};
Variance_Result Test_Variance(const Variance_Input& input);

// A significance level as typed, 0 < alpha < 1. Throws Stat_Input_Error.
Shown Read_Alpha(std::string_view text);
// The sentence of the decision at alpha: whether p <= alpha rejects the
// hypothesis named (e.g. "独立").
std::string Decision_Text(const P_Value& p, const Shown& alpha, const std::string& hypothesis);

// The reports: JSON (one object, numbers with "." and the labels' digits)
// and the text in Japanese.
std::string Independence_Json(const Independence_Result& r);
std::string Fit_Json(const Fit_Result& r);
std::string Variance_Json(const Variance_Result& r);
std::string Independence_Text(const Independence_Result& r);
std::string Fit_Text(const Fit_Result& r);
std::string Variance_Text(const Variance_Result& r);
