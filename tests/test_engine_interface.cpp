// The engine's question and answer (question.h): tail probabilities whose
// exact value lies 1e-20 to 1e-13 from a 9-digit rounding midpoint, both
// tails, every method's region and far tails (engine_near_midpoints.tsv,
// mpmath), each label through Ask; the density's limits at x = 0; answers
// at huge df (huge_df_rows.tsv); and the answer list's places past its size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "calc_error.h"
#include "label.h"

#include "question.h"
#include "reference_table.h"

namespace {

Typed_Number Typed(const std::string& text)
{
    const std::optional<Typed_Number> t = Typed_From_Text(text, ".");
    if (!t)
        throw std::runtime_error("unreadable number " + text);
    return *t;
}

// An answer list shrunk every way (cleared, assigned or moved from a shorter
// one) gives default items to fill in place again: a stale label there
// would show an earlier answer's digits as a new one's.
TEST(Answer_List, PlacesPastItsSizeHoldDefaultItems)
{
    const Label full{Label::Kind::Finite, true, "384145882", 1};
    const auto held = [&](std::size_t n) {
        Answer_List<Label> l;
        for (std::size_t k = 0; k < n; ++k)
            l.push_back(full);
        return l;
    };
    const Answer_List<Label> one = held(1);
    std::vector<Answer_List<Label>> lists;
    lists.push_back(held(2));
    lists.back().clear();
    lists.push_back(held(2));
    lists.back() = one;
    lists.push_back(held(2));
    lists.back() = held(0);
    for (Answer_List<Label>& l : lists) {
        const std::size_t size = l.size();
        EXPECT_EQ(l.emplace_back(), Label{}) << "from " << size << " items";
        EXPECT_EQ(l.size(), size + 1);
    }
}

// Every row: a wrong label here is a bound that certified what it does not
// cover, or an arbiter's wrong side.
TEST(Engine_Interface, TailsBesideMidpoints)
{
    const std::vector<std::vector<std::string>> rows = Read_Tsv("engine_near_midpoints.tsv");
    ASSERT_GT(rows.size(), 200U);
    for (const auto& f : rows) {
        Question q;
        q.form = f.at(0) == "upper" ? Form::Upper_Tail : Form::Lower_Tail;
        q.a = Typed(f.at(1));
        q.df = Typed(f.at(2));
        const Answer a = Ask(q);
        ASSERT_FALSE(a.fault) << f.at(0) << " x " << f.at(1) << " df " << f.at(2);
        ASSERT_EQ(a.labels.size(), 1U);
        EXPECT_EQ(a.labels[0].digits + "e" + std::to_string(a.labels[0].exponent),
                  f.at(3) + "e" + f.at(4))
            << f.at(0) << " x " << f.at(1) << " df " << f.at(2) << " (" << f.at(5)
            << " from the midpoint)";
    }
}

// f(0) is the limit: infinite below df 2 (also just below, 1.999...), 1/2
// at 2, 0 above; ln f(0) likewise.
TEST(Engine_Interface, DensityAtZeroIsTheLimit)
{
    struct Case {
        const char* df;
        bool log;
        const char* text;
    };
    const Case cases[] = {
        {"0.5", false, "∞"},         {"1.9999999999999999999999", false, "∞"}, {"2", false, "0.5"},
        {"2", true, "-0.693147181"}, {"2.0000000000000000000001", false, "0"}, {"7", false, "0"},
        {"7", true, "-∞"},
    };
    for (const Case& c : cases) {
        Question q;
        q.form = Form::Density;
        q.a = Typed("0");
        q.df = Typed(c.df);
        q.log_result = c.log;
        const Answer a = Ask(q);
        ASSERT_FALSE(a.fault) << c.df;
        EXPECT_EQ(Format_Label(a.labels.at(0), "."), c.text)
            << "df " << c.df << (c.log ? " ln" : "");
    }
}

// Upper critical values below the smallest normal number s, at df far
// below 1: an error, not a search for a number beyond any range (at df
// 1e-300 it ended in an abort deep in the big integers). P(X <= s) =
// (s/2)^(df/2) / Gamma(df/2 + 1) (1 - O(s)) is 1 - 5.7e-297 at df 1e-300
// and 1 - 5.7e-3 at df 1e-6, so P(X > s) < 0.05 (0.025 for the pair's upper
// bound) and the quantile lies below s; at df 0.01, P(X <= s) < 1e-24.
TEST(Engine_Interface, UpperQuantilesBelowTheRangeAreAnError)
{
    for (const Form form : {Form::Upper_Quantile, Form::Two_Sided}) {
        for (const char* df : {"1e-300", "1e-6"}) {
            Question q;
            q.form = form;
            q.a = Typed("0.05");
            q.df = Typed(df);
            const Answer a = Ask(q);
            ASSERT_TRUE(a.fault) << df;
            EXPECT_EQ(*a.fault, Fault::Underflow) << df;
        }
    }
    Question q;
    q.a = Typed("0.05");
    q.df = Typed("0.01");
    EXPECT_FALSE(Ask(q).fault);
}

}  // namespace

// A 9-digit quantile at huge df stands, as a value (what a picture draws),
// for the root itself, not for its label (1E30 lies 1.6 standard
// deviations from the 0.05 quantile): within the extended number's own
// step of the certified 30-digit answer (rows of huge_df_rows.tsv check
// those against mpmath).
TEST(Engine_Interface, HugeDfValueIsTheRoot)
{
    for (const char* df : {"1e30", "1e40"}) {
        for (const bool lower : {false, true}) {
            SCOPED_TRACE(std::string(df) + (lower ? " lower" : " upper"));
            Question q;
            q.form = lower ? Form::Lower_Quantile : Form::Upper_Quantile;
            q.a = Typed("0.05");
            q.df = Typed(df);
            const Answer nine = Ask(q);
            q.digits = 30;
            const Answer thirty = Ask(q);
            ASSERT_FALSE(nine.fault);
            ASSERT_FALSE(thirty.fault);
            const Extended root = std::strtold(Format_Label(thirty.labels.front(), ".").c_str(), nullptr);
            EXPECT_LE(std::fabs(nine.values.front() - root), 2 * root * 0x1p-63L);
            EXPECT_NE(Format_Label(nine.labels.front(), "."), Format_Label(thirty.labels.front(), "."));
        }
    }
}

// Huge df (1e25 to 1e4000), where every answer is the arbiter's: quantiles
// by the Cornish-Fisher expansion, tails by quadrature, far tails and the
// density in logarithms, and the errors below the range
// (make_huge_df_rows.py), each through Ask as the command line reads it.
TEST(Engine_Interface, HugeDf)
{
    const std::vector<std::vector<std::string>> rows = Read_Tsv("huge_df_rows.tsv");
    ASSERT_GT(rows.size(), 60U);
    for (const auto& f : rows) {
        SCOPED_TRACE(f.at(1) + " " + f.at(2));
        Question q;
        std::istringstream options(f.at(1));
        for (std::string o; options >> o;) {
            if (o == "--lower")
                q.form = Form::Lower_Quantile;
            else if (o == "--two-sided")
                q.form = Form::Two_Sided;
            else if (o == "--upper-tail")
                q.form = Form::Upper_Tail;
            else if (o == "--lower-tail")
                q.form = Form::Lower_Tail;
            else if (o == "--density")
                q.form = Form::Density;
            else if (o == "--log")
                q.log_result = true;
            else if (o == "--log-p")
                q.log_p = true;
            else if (o == "--digits")
                options >> q.digits;
            else
                FAIL() << "option " << o;
        }
        std::istringstream numbers(f.at(2));
        std::string a, df;
        numbers >> a >> df;
        q.a = Typed(a);
        q.df = Typed(df);
        const Answer got = Ask(q);
        const std::string& want = f.at(3);
        if (want == "upper_too_small" || want == "lower_too_small" || want == "underflow" ||
            want == "density_too_small") {
            ASSERT_TRUE(got.fault);
            EXPECT_EQ(*got.fault, want == "upper_too_small"     ? Fault::Q_Too_Small
                                  : want == "lower_too_small"   ? Fault::Lower_Too_Small
                                  : want == "density_too_small" ? Fault::Density_Too_Small
                                                                : Fault::Underflow);
            continue;
        }
        ASSERT_FALSE(got.fault) << Fault_Text(*got.fault);
        std::string shown;
        for (const Label& l : got.labels)
            shown += (shown.empty() ? "" : " ") + Format_Label(l, ".");
        EXPECT_EQ(shown, want);
    }
}
