// The tests from counts against R (stat_tests_r.tsv: chisq.test,
// fisher.test, pchisq/qchisq; its p-values are not correctly rounded, so
// within 1e-12) and against exact fractions and mpmath
// (stat_tests_exact.tsv: the correctly rounded labels, compared equal).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "stat_tests.h"

namespace {

// Reads a tab-separated reference file from CHISQUARE_REFERENCE_DIR, drops its header line and
// splits each later line on tabs. Empty fields inside a line stay as empty strings, but a line
// ending in a tab loses that last empty field. A missing file is recorded with EXPECT, not ASSERT,
// so the caller gets an empty list and its loop runs zero times.
std::vector<std::vector<std::string>> Rows(const std::string& name)
{
    std::ifstream in(std::string(CHISQUARE_REFERENCE_DIR) + "/" + name);
    EXPECT_TRUE(in) << name;
    std::vector<std::vector<std::string>> out;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream s(line);
        std::string field;
        while (std::getline(s, field, '\t'))
            f.push_back(field);
        out.push_back(f);
    }
    return out;
}

// Splits on commas: "" gives no elements, "1,,2" gives three with an empty middle, and a trailing
// comma adds nothing.
std::vector<std::string> Split_Commas(const std::string& s)
{
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string f;
    while (std::getline(in, f, ','))
        out.push_back(f);
    return out;
}

// Counts are taken in row-major order, and rows and cols are not checked against their number.
// std::stoll throws on a field that is not an integer.
Count_Table Table_Of(int rows, int cols, const std::string& counts)
{
    Count_Table t;
    t.rows = rows;
    t.cols = cols;
    for (const std::string& c : Split_Commas(counts))
        t.counts.push_back(std::stoll(c));
    return t;
}

// Renders a label as the reference files write it: an optional minus, the digit string, a space,
// then the exponent; the zero kind is always "0 0".
std::string Label_Fields(const Label& l)
{
    if (l.kind == Label::Kind::Zero)
        return "0 0";
    return (l.negative ? "-" : "") + l.digits + " " + std::to_string(l.exponent);
}

// The bound is rel times |ref|; the added 1e-300 keeps it above zero, so a reference of 0 asks for
// near-exact agreement. For example, ref 0.05 with rel 1e-12 allows 5e-14. "NA" cells are skipped.
void Expect_Near_R(Extended ours, const std::string& r, double rel, const char* what)
{
    if (r == "NA")
        return;
    const double ref = std::stod(r);
    EXPECT_NEAR(static_cast<double>(ours), ref, rel * std::fabs(ref) + 1e-300) << what;
}

// A list of ours against R's comma-separated column, element by element.
template <class Shown_List>
void Expect_List_Near_R(const Shown_List& ours, const std::string& column, double rel,
                        const char* what)
{
    const std::vector<std::string> r = Split_Commas(column);
    // ASSERT in this void helper returns only from the helper, so a length mismatch skips the
    // element checks while the calling test goes on with its next row.
    ASSERT_EQ(r.size(), ours.size()) << what;
    for (std::size_t k = 0; k < r.size(); ++k)
        Expect_Near_R(ours[k].value, r[k], rel, what);
}

TEST(Stat_Tests_R, Independence_Tables)
{
    // Independence rows: 1 name, 2 rows, 3 cols, 4 counts, 5 X2, 6 df, 7 p, 8 and 9 Yates X2 and
    // p, 10 to 12 Fisher two-sided, less and greater, 13 expected, 14 adjusted residuals.
    for (const auto& row : Rows("stat_tests_r.tsv")) {
        if (row[0] != "independence")
            continue;
        SCOPED_TRACE(row[1]);
        const Count_Table t = Table_Of(std::stoi(row[2]), std::stoi(row[3]), row[4]);
        Independence_Options o;
        // Yates is asked for only on 2 x 2 tables; the refusal test shows that forcing it on a 2 x
        // 3 table throws.
        o.yates = t.rows == 2 && t.cols == 2;
        o.fisher_max_steps = 200'000;  // R's own workspace refuses the 3 x 4 table too
        const Independence_Result r = Test_Independence(t, o);
        EXPECT_EQ(r.df, std::stoi(row[6]));
        Expect_Near_R(r.statistic.value, row[5], 1e-14, "X2");
        Expect_Near_R(r.p_value.value, row[7], 1e-12, "p");
        if (o.yates) {
            EXPECT_TRUE(r.yates_applied);
            Expect_Near_R(r.yates_statistic.value, row[8], 1e-14, "Yates X2");
            Expect_Near_R(r.yates_p_value.value, row[9], 1e-12, "Yates p");
        }
        // The Fisher result is expected to exist even when it was not computed; "NA" in the
        // reference means the value is not compared.
        ASSERT_TRUE(r.fisher);
        if (row[10] != "NA") {
            ASSERT_TRUE(r.fisher->computed);
            Expect_Near_R(r.fisher->two_sided.value, row[10], 1e-12, "Fisher");
        }
        if (row[11] != "NA") {
            ASSERT_TRUE(r.fisher->less && r.fisher->greater);
            Expect_Near_R(r.fisher->less->value, row[11], 1e-12, "Fisher less");
            Expect_Near_R(r.fisher->greater->value, row[12], 1e-12, "Fisher greater");
        }
        // Expected counts are checked at 1e-15, tighter than the residuals at 1e-13.
        Expect_List_Near_R(r.expected, row[13], 1e-15, "expected");
        Expect_List_Near_R(r.residuals, row[14], 1e-13, "adjusted residual");
    }
}

TEST(Stat_Tests_R, Goodness_Of_Fit)
{
    for (const auto& row : Rows("stat_tests_r.tsv")) {
        if (row[0] != "fit")
            continue;
        SCOPED_TRACE(row[1]);
        Fit_Options o;
        // An empty column 8 leaves Fit_Options at its defaults; otherwise the comma-separated
        // proportions are passed on as text.
        if (!row[8].empty()) {
            o.kind = Expected_Kind::Proportions;
            o.expected = Split_Commas(row[8]);
        }
        const Fit_Result r = Test_Goodness_Of_Fit(Split_Commas(row[4]), o);
        EXPECT_EQ(r.df, std::stoi(row[6]));
        Expect_Near_R(r.statistic.value, row[5], 1e-14, "X2");
        Expect_Near_R(r.p_value.value, row[7], 1e-12, "p");
        Expect_List_Near_R(r.expected, row[13], 1e-15, "expected");
    }
}

TEST(Stat_Tests_R, Variance)
{
    for (const auto& row : Rows("stat_tests_r.tsv")) {
        if (row[0] != "variance")
            continue;
        SCOPED_TRACE(row[1]);
        // Column 4 packs n, s2, sigma0^2 and alpha, in that order, and they are handed over as
        // decimal strings.
        const std::vector<std::string> v = Split_Commas(row[4]);
        Variance_Input in;
        in.n = v[0];
        in.s2 = v[1];
        in.sigma0_squared = v[2];
        in.alpha = v[3];
        const Variance_Result r = Test_Variance(in);
        EXPECT_EQ(r.df, std::stoi(row[6]));
        Expect_Near_R(r.statistic.value, row[5], 1e-14, "statistic");
        Expect_Near_R(r.p_upper.value, row[7], 1e-12, "upper");
        Expect_Near_R(r.p_lower.value, row[8], 1e-12, "lower");
        Expect_Near_R(r.p_two_sided.value, row[9], 1e-12, "two-sided");
        // Twice the smaller tail decided by the arbiter; R's double lies far
        // (over 1e-6 of a unit) from a midpoint of 9 digits in these rows.
        EXPECT_TRUE(r.p_two_sided.certified);
        EXPECT_EQ(r.p_two_sided.label, Label_Of_Extended(std::strtold(row[9].c_str(), nullptr), 9));
        Expect_Near_R(r.ci_variance.lower.value, row[10], 1e-12, "ci lower");
        Expect_Near_R(r.ci_variance.upper.value, row[11], 1e-12, "ci upper");
    }
}

// The labels of the exact values: X^2 from fractions, the p-values, G and V
// from mpmath at 150 digits.
TEST(Stat_Tests_Exact, Labels)
{
    // Exact rows: 1 and 2 the shape, 3 the counts, 5 X2, 6 p, 7 and 8 Yates, 9 G, 10 G's p, 11 V,
    // 12 to 14 Fisher two-sided, less and greater, each a "digits exponent" pair.
    for (const auto& row : Rows("stat_tests_exact.tsv")) {
        SCOPED_TRACE(row[0]);
        const Count_Table t = Table_Of(std::stoi(row[1]), std::stoi(row[2]), row[3]);
        Independence_Options o;
        o.yates = t.rows == 2 && t.cols == 2;
        // Fisher is run only where Yates is, on 2 x 2 tables.
        o.fisher = o.yates;
        const Independence_Result r = Test_Independence(t, o);
        EXPECT_EQ(Label_Fields(r.statistic.label), row[5]);
        // When our p falls below the label range, only the reference's exponent is checked: substr
        // keeps the leading space, which stoll skips, so "5 -5000" gives -5000.
        if (r.p_value.below_range)
            EXPECT_LT(std::stoll(row[6].substr(row[6].find(' '))), -4931);
        else
            EXPECT_EQ(Label_Fields(r.p_value.label), row[6]);
        if (row[7] != "NA") {
            EXPECT_EQ(Label_Fields(r.yates_statistic.label), row[7]);
            EXPECT_EQ(Label_Fields(r.yates_p_value.label), row[8]);
        }
        EXPECT_EQ(Label_Fields(r.g_statistic.label), row[9]);
        // A G p-value below the range gets no check at all here.
        if (!r.g_p_value.below_range) {
            EXPECT_EQ(Label_Fields(r.g_p_value.label), row[10]);
        }
        EXPECT_EQ(Label_Fields(r.cramers_v.label), row[11]);
        if (row[12] != "NA") {
            ASSERT_TRUE(r.fisher && r.fisher->computed);
            EXPECT_EQ(Label_Fields(r.fisher->two_sided.label), row[12]);
            // less and greater are dereferenced without a check, so these rows rely on a computed
            // Fisher result carrying both.
            EXPECT_EQ(Label_Fields(r.fisher->less->label), row[13]);
            EXPECT_EQ(Label_Fields(r.fisher->greater->label), row[14]);
        }
    }
}

// Every label at 9, 17 and 30 digits (stat_tests_digits.tsv, mpmath): the
// p-values through the engine at the digits asked (past the fast phase's
// reach at 30), G from its ball enclosure, the residuals as signed roots,
// the confidence intervals' ends from the quantiles' labels and exact
// division; each certified.
TEST(Stat_Tests_Exact, Labels_At_Any_Digits)
{
    // Digits rows: 0 kind, 1 name, 2 digits asked for, 3 input, 4 field, 5 expected label.
    for (const auto& row : Rows("stat_tests_digits.tsv")) {
        const std::string& kind = row[0];
        const int digits = std::stoi(row[2]);
        const std::string& input = row[3];
        const std::string& field = row[4];
        SCOPED_TRACE(row[1] + " " + row[2] + " " + field);
        // Values that carry no certified flag use the default true, so only the label is tested
        // for them.
        const auto check = [&](const Label& l, bool certified = true) {
            EXPECT_EQ(Label_Fields(l), row[5]);
            EXPECT_TRUE(certified);
        };
        if (kind == "independence") {
            // Input has the form "RxC:counts". For "2x2:2,7,8,1", x is 1 and colon is 3, giving
            // rows "2", cols "2" and counts "2,7,8,1".
            const std::size_t x = input.find('x'), colon = input.find(':');
            Independence_Options o;
            o.digits = digits;
            // Fisher is switched off because none of these fields reads it.
            o.fisher = false;
            const Independence_Result r = Test_Independence(
                Table_Of(std::stoi(input.substr(0, x)),
                         std::stoi(input.substr(x + 1, colon - x - 1)), input.substr(colon + 1)),
                o);
            if (field == "x2")
                check(r.statistic.label);
            else if (field == "p_value")
                check(r.p_value.label, r.p_value.certified);
            else if (field == "g")
                check(r.g_statistic.label);
            else if (field == "g_p")
                check(r.g_p_value.label, r.g_p_value.certified);
            else if (field == "v")
                check(r.cramers_v.label);
            else if (field == "contribution_first")
                check(r.contributions.front().label);
            else if (field == "contribution_last")
                check(r.contributions.back().label);
            else if (field == "residual_first")
                check(r.residuals.front().label);
            else if (field == "residual_last")
                check(r.residuals.back().label);
            else
                ADD_FAILURE() << field;
        } else if (kind == "fit") {
            Fit_Options o;
            o.digits = digits;
            const Fit_Result r = Test_Goodness_Of_Fit(Split_Commas(input), o);
            if (field == "x2")
                check(r.statistic.label);
            else if (field == "p_value")
                check(r.p_value.label, r.p_value.certified);
            else if (field == "g")
                check(r.g_statistic.label);
            else if (field == "g_p")
                check(r.g_p_value.label, r.g_p_value.certified);
            else if (field == "w")
                check(r.cohens_w.label);
            else if (field == "residual_first")
                check(r.residuals.front().label);
            else
                ADD_FAILURE() << field;
        } else {
            const std::vector<std::string> v = Split_Commas(input);
            Variance_Input in;
            in.n = v[0];
            in.s2 = v[1];
            in.sigma0_squared = v[2];
            in.alpha = v[3];
            in.digits = digits;
            const Variance_Result r = Test_Variance(in);
            // One flag covers all four interval ends and both variance bounds.
            const bool ci = r.intervals_certified;
            if (field == "statistic")
                check(r.statistic.label);
            else if (field == "p_two_sided")
                check(r.p_two_sided.label, r.p_two_sided.certified);
            else if (field == "ci_variance_lower")
                check(r.ci_variance.lower.label, ci);
            else if (field == "ci_variance_upper")
                check(r.ci_variance.upper.label, ci);
            else if (field == "ci_sd_lower")
                check(r.ci_sd.lower.label, ci);
            else if (field == "ci_sd_upper")
                check(r.ci_sd.upper.label, ci);
            else if (field == "variance_lower_bound")
                check(r.variance_lower_bound.label, ci);
            else if (field == "variance_upper_bound")
                check(r.variance_upper_bound.label, ci);
            else
                ADD_FAILURE() << field;
        }
    }
}

// Expected counts R_i C_j / N and df = (r - 1)(c - 1) on a table whose
// margins differ in every row and column (a transposed or (r c - 1) df
// would show).
TEST(Stat_Tests, Expected_And_Df_Of_A_3x4_Table)
{
    // Row sums are 100, 100 and 100, column sums 55, 80, 75 and 90, and N is 300. Index 9 is row
    // 3, column 2 (2 * 4 + 1); index 11 is row 3, column 4.
    const Count_Table t = Table_Of(3, 4, "20,15,30,35,25,25,20,30,10,40,25,25");
    Independence_Options o;
    // With this step limit the Fisher computation gives up on the table, which the two checks at
    // the end expect: computed false and a non-empty note.
    o.fisher_max_steps = 100'000;
    const Independence_Result r = Test_Independence(t, o);
    EXPECT_EQ(r.df, 6);
    EXPECT_EQ(Format_Label(r.expected[0].label, "."), "18.3333333");  // 100 * 55 / 300
    EXPECT_EQ(Format_Label(r.expected[9].label, "."), "26.6666667");  // 100 * 80 / 300
    EXPECT_EQ(Format_Label(r.expected[11].label, "."), "30");         // 100 * 90 / 300
    EXPECT_FALSE(r.fisher->computed);
    EXPECT_FALSE(r.fisher->note.empty());
}

TEST(Stat_Tests, Parser_Finds_Header_Labels_And_Separators)
{
    // The four forms are a comment and blank line before a header with an empty corner, tab
    // separators, runs of spaces with a leading space, and a header without row labels followed by
    // a CRLF ending. Each must give the same six counts.
    const std::vector<std::string> inputs = {
        "# survey\n\n,A,B,C\nmen,12,5,7\nwomen,9,15,4\n",
        "\tA\tB\tC\nmen\t12\t5\t7\nwomen\t9\t15\t4\n",
        "12 5  7\n 9 15 4\n",
        "A,B,C\n12,5,7\n9,15,4\r\n",
    };
    for (const std::string& text : inputs) {
        SCOPED_TRACE(text);
        const Count_Table t = Read_Count_Table(Parse_Table_Text(text));
        EXPECT_EQ(t.counts, (std::vector<std::int64_t>{12, 5, 7, 9, 15, 4}));
    }
    // With an empty first header cell, the header gives the column labels and the first field of
    // each line gives the row labels.
    const Text_Table labelled = Parse_Table_Text(",A,B,C\nmen,12,5,7\nwomen,9,15,4\n");
    EXPECT_EQ(labelled.column_labels, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(labelled.row_labels, (std::vector<std::string>{"men", "women"}));
}

TEST(Stat_Tests, Refusals_Name_The_Cell_Or_Value)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // Each case is compared to its whole message, which names the row and column of the bad cell
    // or the line at fault. The last count is one past the 10^15 limit that its message names.
    const Case cases[] = {
        {"1 2\n3 -4\n", "2 行 2 列の度数 「-4」 が負です。度数は 0 以上の整数です。"},
        {"1 2.5\n3 4\n", "1 行 2 列の度数 「2.5」 が整数ではありません。"},
        {"1 2\n3 x\n", "2 行 2 列の 「x」 は数として読めません。"},
        {"1 2\n0 0\n", "2 行目の合計が 0 です。"},
        {"0 2\n0 4\n", "1 列目の合計が 0 です。"},
        {"1 2 3\n", "表には 2 行以上、2 列以上が必要です (1 行 3 列)。"},
        {"1\n2\n", "表には 2 行以上、2 列以上が必要です (2 行 1 列)。"},
        {"1 2 3\n4 5\n", "2 行目の値の数 (2) が 1 行目 (3) と異なります。"},
        {"1 2\n3 1000000000000001\n",
         "2 行 2 列の度数 「1000000000000001」 が大きすぎます (上限は 10^15)。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A call that does not throw is a failure; an exception of any other type escapes the
        // catch and fails the test.
        try {
            (void)Test_Independence(Read_Count_Table(Parse_Table_Text(c.text)));
            ADD_FAILURE() << "accepted";
        } catch (const Stat_Input_Error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    Fit_Options bad_sum;
    bad_sum.kind = Expected_Kind::Proportions;
    // The proportions sum to 0.9, not 1, so the fit is refused.
    bad_sum.expected = {"0.5", "0.4"};
    EXPECT_THROW(Test_Goodness_Of_Fit({"3", "4"}, bad_sum), Stat_Input_Error);
    Count_Table three = Table_Of(2, 3, "1,2,3,4,5,6");
    Independence_Options yates;
    yates.yates = true;
    EXPECT_THROW(Test_Independence(three, yates), Stat_Input_Error);
}

TEST(Stat_Tests, Warning_And_Json)
{
    // Row sums are 9 and 9, column sums 10 and 8, N = 18, so E is 9 * 10 / 18 = 5 and 9 * 8 / 18 =
    // 4. X2 = 9/5 + 9/4 + 9/5 + 9/4 = 8.1 with df 1, which the JSON checks below expect
    // uncorrected.
    const Independence_Result r = Test_Independence(Table_Of(2, 2, "2,7,8,1"));
    EXPECT_EQ(r.cells_below_5, 2);  // E = 5, 4, 5, 4
    EXPECT_EQ(Format_Label(r.min_expected.label, "."), "4");
    // The first warning gives the count and share of cells below 5; the last one names Fisher's
    // test.
    ASSERT_GE(r.warnings.size(), 2u);
    EXPECT_NE(r.warnings[0].find("4 個中 2 個 (50.0%)"), std::string::npos) << r.warnings[0];
    EXPECT_NE(r.warnings.back().find("フィッシャー"), std::string::npos);
    const std::string json = Independence_Json(r);
    EXPECT_NE(json.find("\"statistic\": 8.1, \"df\": 1, \"p_value\": 0.00442652586"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"expected\": [[5, 4], [5, 4]]"), std::string::npos) << json;
}

}  // namespace
