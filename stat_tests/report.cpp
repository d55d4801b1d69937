// The reports of the tests: one JSON object (numbers as the labels' digits
// with "."; a p-value below the extended range as null beside a note) and
// the text in Japanese.
#include <string>

#include "stat_tests.h"

namespace {

std::string Num(const Label& l) { return Format_Label(l, "."); }
std::string Num(const Shown& s) { return Num(s.label); }
std::string Json_P(const P_Value& p) { return p.below_range ? "null" : Num(p.label); }
std::string Text_P(const P_Value& p)
{
    // This fixed text marks a p-value below the range, saying it is less than the number shown.
    if (p.below_range)
        return "3.36210314E-4932 未満";
    // An uncertified value is followed by a note that its last digit is not settled.
    return Num(p.label) + (p.certified ? "" : " (末尾の桁は未確定)");
}

std::string Json_String(const std::string& s)
{
    std::string out = "\"";
    for (char ch : s) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (static_cast<unsigned char>(ch) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", ch);
            out += buf;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

std::string Json_List(const std::vector<Shown>& v)
{
    std::string out = "[";
    for (std::size_t i = 0; i < v.size(); ++i)
        out += (i ? ", " : "") + Num(v[i]);
    return out + "]";
}

// Row by row as nested lists.
std::string Json_Matrix(const std::vector<Shown>& v, int rows, int cols)
{
    std::string out = "[";
    for (int i = 0; i < rows; ++i) {
        out += i ? ", [" : "[";
        for (int j = 0; j < cols; ++j)
            out += (j ? ", " : "") + Num(v[static_cast<std::size_t>(i * cols + j)]);
        out += "]";
    }
    return out + "]";
}

std::string Json_Strings(const std::vector<std::string>& v)
{
    std::string out = "[";
    for (std::size_t i = 0; i < v.size(); ++i)
        out += (i ? ", " : "") + Json_String(v[i]);
    return out + "]";
}

// Keys are escaped, but each value is inserted as given, so callers pass finished JSON: a quoted
// literal, a number, true, false, null or a list.
struct Json_Object {
    std::string text = "{";
    void Add(const std::string& key, const std::string& value)
    {
        // The separator is added only once text holds more than its opening brace, so the first
        // key has no leading comma.
        text += (text.size() > 1 ? ", " : "") + Json_String(key) + ": " + value;
    }
    std::string Done() const { return text + "}"; }
};

// Each row is indented by two spaces, its cells separated by tabs, and each row ends with a
// newline.
std::string Text_Matrix(const std::vector<Shown>& v, int rows, int cols)
{
    std::string out;
    for (int i = 0; i < rows; ++i) {
        out += "  ";
        for (int j = 0; j < cols; ++j)
            out += (j ? "\t" : "") + Num(v[static_cast<std::size_t>(i * cols + j)]);
        out += "\n";
    }
    return out;
}

void Text_Warnings(std::string& out, const std::vector<std::string>& w)
{
    for (const std::string& s : w)
        out += "注意: " + s + "\n";
}

}  // namespace

std::string Independence_Json(const Independence_Result& r)
{
    Json_Object o;
    o.Add("test", "\"independence\"");
    o.Add("statistic", Num(r.statistic));
    o.Add("df", std::to_string(r.df));
    o.Add("p_value", Json_P(r.p_value));
    // The Yates keys appear only for 2 x 2 tables, and there they are written whether or not the
    // correction was asked for.
    if (r.rows == 2 && r.cols == 2) {
        o.Add("yates_applied", r.yates_applied ? "true" : "false");
        o.Add("yates_statistic", Num(r.yates_statistic));
        o.Add("yates_p_value", Json_P(r.yates_p_value));
    }
    o.Add("g_statistic", Num(r.g_statistic));
    o.Add("g_p_value", Json_P(r.g_p_value));
    o.Add("cramers_v", Num(r.cramers_v));
    // Fisher keys appear only when the test was requested. When it was skipped for its step limit,
    // fisher_p_value is null and its note joins the warnings.
    if (r.fisher) {
        if (r.fisher->computed) {
            o.Add("fisher_p_value", Json_P(r.fisher->two_sided));
            if (r.fisher->less)
                o.Add("fisher_less", Json_P(*r.fisher->less));
            if (r.fisher->greater)
                o.Add("fisher_greater", Json_P(*r.fisher->greater));
        } else {
            o.Add("fisher_p_value", "null");
        }
    }
    o.Add("expected", Json_Matrix(r.expected, r.rows, r.cols));
    o.Add("contributions", Json_Matrix(r.contributions, r.rows, r.cols));
    o.Add("residuals", Json_Matrix(r.residuals, r.rows, r.cols));
    o.Add("min_expected", Num(r.min_expected));
    o.Add("cells_below_5", std::to_string(r.cells_below_5));
    // The warnings are copied, so the Fisher note is added to the output without changing the
    // result object.
    std::vector<std::string> w = r.warnings;
    if (r.fisher && !r.fisher->computed)
        w.push_back(r.fisher->note);
    o.Add("warnings", Json_Strings(w));
    return o.Done();
}

std::string Fit_Json(const Fit_Result& r)
{
    Json_Object o;
    o.Add("test", "\"goodness_of_fit\"");
    o.Add("statistic", Num(r.statistic));
    o.Add("df", std::to_string(r.df));
    o.Add("p_value", Json_P(r.p_value));
    o.Add("g_statistic", Num(r.g_statistic));
    o.Add("g_p_value", Json_P(r.g_p_value));
    o.Add("cohens_w", Num(r.cohens_w));
    o.Add("expected", Json_List(r.expected));
    o.Add("contributions", Json_List(r.contributions));
    o.Add("residuals", Json_List(r.residuals));
    o.Add("min_expected", Num(r.min_expected));
    o.Add("cells_below_5", std::to_string(r.cells_below_5));
    o.Add("warnings", Json_Strings(r.warnings));
    return o.Done();
}

std::string Variance_Json(const Variance_Result& r)
{
    Json_Object o;
    o.Add("test", "\"variance\"");
    o.Add("statistic", Num(r.statistic));
    o.Add("df", std::to_string(r.df));
    // The key p_value holds the two-sided value, beside the two one-sided ones.
    o.Add("p_value", Json_P(r.p_two_sided));
    o.Add("p_upper", Json_P(r.p_upper));
    o.Add("p_lower", Json_P(r.p_lower));
    o.Add("ci_variance", "[" + Num(r.ci_variance.lower) + ", " + Num(r.ci_variance.upper) + "]");
    o.Add("ci_sd", "[" + Num(r.ci_sd.lower) + ", " + Num(r.ci_sd.upper) + "]");
    o.Add("warnings", Json_Strings(r.warnings));
    return o.Done();
}

std::string Independence_Text(const Independence_Result& r)
{
    std::string out = "独立性の検定 (" + std::to_string(r.rows) + "×" + std::to_string(r.cols) +
                      " 表、合計 " + std::to_string(r.total) + ")\n";
    out += "カイ二乗統計量 X² = " + Num(r.statistic) + "\n";
    out += "自由度 = " + std::to_string(r.df) + "\n";
    out += "p 値 P(X > X²) = " + Text_P(r.p_value) + "\n";
    if (r.rows == 2 && r.cols == 2) {
        if (r.yates_applied)
            out += "イェイツの補正あり: X² = " + Num(r.yates_statistic) +
                   "、p 値 = " + Text_P(r.yates_p_value) + "\n";
        else
            out += "イェイツの補正なし\n";
    }
    out += "尤度比統計量 G = " + Num(r.g_statistic) + "、p 値 = " + Text_P(r.g_p_value) + "\n";
    // A 2 x 2 table is labelled as the absolute phi coefficient; the value printed is the same
    // cramers_v field.
    out += std::string(r.rows == 2 && r.cols == 2 ? "φ 係数 (絶対値)" : "クラメールの V") + " = " +
           Num(r.cramers_v) + "\n";
    if (r.fisher) {
        if (r.fisher->computed) {
            out += "フィッシャーの正確検定: 両側 p 値 = " + Text_P(r.fisher->two_sided);
            // In the text the one-sided Fisher values are printed only when both are present,
            // while the JSON writes each one that exists.
            if (r.fisher->less && r.fisher->greater)
                out += "、片側 (less) = " + Text_P(*r.fisher->less) +
                       "、片側 (greater) = " + Text_P(*r.fisher->greater);
            out += "\n";
        } else {
            out += r.fisher->note + "\n";
        }
    }
    out += "期待度数:\n" + Text_Matrix(r.expected, r.rows, r.cols);
    out += "寄与 (O − E)²/E:\n" + Text_Matrix(r.contributions, r.rows, r.cols);
    out += "調整済み標準化残差:\n" + Text_Matrix(r.residuals, r.rows, r.cols);
    out += "最小の期待度数 = " + Num(r.min_expected) + "\n";
    Text_Warnings(out, r.warnings);
    return out;
}

std::string Fit_Text(const Fit_Result& r)
{
    std::string out = "適合度の検定 (" + std::to_string(r.classes) + " 階級、合計 " +
                      std::to_string(r.total) + ")\n";
    out += "カイ二乗統計量 X² = " + Num(r.statistic) + "\n";
    out += "自由度 = " + std::to_string(r.df) + "\n";
    out += "p 値 P(X > X²) = " + Text_P(r.p_value) + "\n";
    out += "尤度比統計量 G = " + Num(r.g_statistic) + "、p 値 = " + Text_P(r.g_p_value) + "\n";
    out += "効果量 w = " + Num(r.cohens_w) + "\n";
    // The expected counts and contributions are printed as a single row with one column per class.
    out += "期待度数:\n" + Text_Matrix(r.expected, 1, r.classes);
    out += "寄与 (O − E)²/E:\n" + Text_Matrix(r.contributions, 1, r.classes);
    out += "最小の期待度数 = " + Num(r.min_expected) + "\n";
    Text_Warnings(out, r.warnings);
    return out;
}

std::string Variance_Text(const Variance_Result& r)
{
    std::string out = "分散の検定 (n = " + std::to_string(r.n) + "、s² = " + Num(r.s2) + ")\n";
    out += "統計量 (n − 1)s²/σ0² = " + Num(r.statistic) + "\n";
    out += "自由度 = " + std::to_string(r.df) + "\n";
    out += "p 値: 上側 = " + Text_P(r.p_upper) + "、下側 = " + Text_P(r.p_lower) +
           "、両側 = " + Text_P(r.p_two_sided) + "\n";
    out += "信頼係数 1 − " + Num(r.alpha) + " の信頼区間:\n";
    out += "  σ²: [" + Num(r.ci_variance.lower) + ", " + Num(r.ci_variance.upper) + "]\n";
    out += "  σ: [" + Num(r.ci_sd.lower) + ", " + Num(r.ci_sd.upper) + "]\n";
    out += "  片側: σ² ≥ " + Num(r.variance_lower_bound) + "、σ² ≤ " + Num(r.variance_upper_bound) +
           "\n";
    // One note covers all four interval ends whenever any of them was left uncertified.
    if (!r.intervals_certified)
        out += "  (信頼区間の端の末尾の桁は未確定)\n";
    Text_Warnings(out, r.warnings);
    return out;
}
