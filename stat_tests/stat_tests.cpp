#include "stat_tests.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "calc_error.h"
#include "counts_exact.h"
#include "exact_rational.h"
#include "stat_engine.h"

namespace {

using Exact = Exact_Rational;

std::string Cell_Name(int row, int col)
{
    return std::to_string(row + 1) + " 行 " + std::to_string(col + 1) + " 列";
}

bool Reads_As_Number(std::string_view s) { return Exact::From_Decimal(s).has_value(); }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::vector<std::string> Split(std::string_view line, char sep)
{
    std::vector<std::string> out;
    if (sep == ' ') {
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\r'))
                ++i;
            const std::size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\r')
                ++i;
            if (i > start)
                out.emplace_back(line.substr(start, i - start));
        }
        return out;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find(sep, start);
        out.emplace_back(
            Trim(line.substr(start, end == std::string_view::npos ? end : end - start)));
        if (end == std::string_view::npos)
            return out;
        start = end + 1;
    }
}

// A count: a decimal equal to a whole number from 0 to Max_Count.
std::int64_t Read_Count(std::string_view text, const std::string& where)
{
    const std::optional<Exact> v = Exact::From_Decimal(Trim(text));
    const std::string shown = "「" + std::string(Trim(text)) + "」";
    if (!v)
        throw Stat_Input_Error(where + "の " + shown + " は数として読めません。");
    if (v->Sign() < 0)
        throw Stat_Input_Error(where + "の度数 " + shown + " が負です。度数は 0 以上の整数です。");
    if (!v->Is_Integer())
        throw Stat_Input_Error(where + "の度数 " + shown + " が整数ではありません。");
    if (Exact(Max_Count) < *v)
        throw Stat_Input_Error(where + "の度数 " + shown + " が大きすぎます (上限は 10^15)。");
    const Exact_Number e = v->To_Exact_Number();
    return std::stoll(e.numerator);
}

Shown Show(const Exact& v, int digits) { return {v.To_Label(digits), v.To_Extended()}; }

P_Value From_Exact_Probability(const Exact& p, int digits)
{
    P_Value out;
    out.label = p.To_Label(digits);
    out.value = p.To_Extended();
    return out;
}

// 10^k exactly.
Exact Power_Of_Ten(std::int64_t k) { return *Exact::From_Decimal("1e" + std::to_string(k)); }

// A label's exact value, D x 10^(E - N) for its N digits D, and the half of
// its last digit's unit.
Exact Exact_Of_Label(const Label& l)
{
    if (l.kind != Label::Kind::Finite)
        return Exact(0);
    const std::int64_t k = l.exponent - static_cast<std::int64_t>(l.digits.size());
    const Exact v = *Exact::From_Decimal(l.digits) * Power_Of_Ten(k);
    return l.negative ? Exact(0) - v : v;
}
Exact Half_Unit(const Label& l)
{
    return Exact(1, 2) * Power_Of_Ten(l.exponent - static_cast<std::int64_t>(l.digits.size()));
}

// sign x sqrt(square) for an exact square >= 0, its label correctly rounded.
Shown Show_Signed_Root(const Exact& square, int sign, int digits)
{
    Label l = square.Sqrt_Label(digits);
    if (sign < 0 && l.kind == Label::Kind::Finite)
        l.negative = true;
    const Extended v = std::sqrt(square.To_Extended());
    return {l, sign < 0 ? -v : v};
}

// G and its p-value. G = 2 ln Q with Q = prod (O/E)^O rational; Q = 1 only
// where every O equals its E (Gibbs's inequality, the O and the E having one
// sum), and there the enclosure is exactly [0, 0]. Elsewhere G is
// transcendental (the logarithm of a rational other than 1 is, by
// Lindemann's theorem), so it is never a rounding midpoint, and the
// enclosure narrows with the precision until both of its ends have one
// label: that is G's label. The upper tail falls with x, so the tail at G
// lies between the tails at the enclosure's ends; where those two labels,
// each certified by the engine for its exact end, agree, the label of G's
// p-value is theirs. Otherwise the precision doubles (the ends close in on
// G; a p-value of G exactly on a midpoint would be a coincidence no
// precision settles, and past 2^15 bits the label is left uncertified).
struct G_Result {
    Shown g;
    P_Value p;
};
G_Result G_Test(const std::vector<std::int64_t>& observed, const std::vector<Exact>& expected,
                std::int32_t df, int digits)
{
    G_Result out;
    bool g_done = false, p_done = false;
    for (long bits = 64 + 4L * digits; bits <= (1L << 15) && !(g_done && p_done); bits *= 2) {
        const G_Enclosure g = Likelihood_Ratio_Enclosure(observed, expected, bits);
        if (!g_done) {
            const Label a = g.lo.To_Label(digits);
            out.g = {a, ((g.lo + g.hi) * Exact(1, 2)).To_Extended()};
            g_done = a == g.hi.To_Label(digits);
        }
        if (!p_done) {
            const P_Value at_lo = Tail_Of_Exact(g.lo, df, true, digits);
            const P_Value at_hi = g.lo == g.hi ? at_lo : Tail_Of_Exact(g.hi, df, true, digits);
            // The nearer end to the picture's value; certified only below.
            out.p = at_hi.below_range ? at_lo : at_hi;
            out.p.certified = false;
            if (at_lo.below_range && at_hi.below_range) {
                out.p = at_lo;
                p_done = true;
            } else if (!at_lo.below_range && !at_hi.below_range && at_lo.certified &&
                       at_hi.certified && at_lo.label == at_hi.label) {
                out.p = at_lo;
                p_done = true;
            }
        }
    }
    return out;
}

// The expected counts as shown, the smallest of them and how many are below
// 5 and below 1 (the independence test's and the fit's results alike).
template <class Result>
void Show_Expected(Result& r, const std::vector<Exact>& expected, int digits)
{
    bool first_min = true;
    Exact min_e;
    for (const Exact& ex : expected) {
        r.expected.push_back(Show(ex, digits));
        if (first_min || ex < min_e) {
            min_e = ex;
            first_min = false;
        }
        if (ex < Exact(5))
            ++r.cells_below_5;
        if (ex < Exact(1))
            ++r.cells_below_1;
    }
    r.min_expected = Show(min_e, digits);
}

std::string Percent(int part, int whole)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f%%", 100.0 * part / whole);
    return buf;
}

void Small_Expected_Warnings(std::vector<std::string>& w, int below5, int below1, int cells,
                             const Shown& min_e, bool two_by_two)
{
    if (below5 == 0)
        return;
    w.push_back("期待度数が 5 未満のセルが " + std::to_string(cells) + " 個中 " +
                std::to_string(below5) + " 個 (" + Percent(below5, cells) +
                ") あります (最小の期待度数 " + Format_Label(min_e.label, ".") +
                ")。カイ二乗近似は不正確なおそれがあります。");
    if (below1 > 0)
        w.push_back("期待度数が 1 未満のセルが " + std::to_string(below1) + " 個あります。");
    if (two_by_two)
        w.push_back("2×2 表ではフィッシャーの正確検定の p 値を参照してください。");
}

// The label of 2 T(x), T the smaller tail at the exact statistic x: a
// candidate from T's label at a few more digits (2T lies within a unit of
// the candidate's last digit), then proved by the arbiter: L is the label
// of 2T when L - u/2 <= 2T < L + u/2 (u the unit of L's last digit; an
// exact tie rounds away from zero), that is when T - (L - u/2)/2 >= 0 and
// T - (L + u/2)/2 < 0. The neighbours L - u and L + u are tried too; nullopt
// where none is proved (the arbiter's cap).
std::optional<Label> Twice_Tail_Label(const Exact& x, std::int32_t df, bool upper, int digits)
{
    const P_Value t = Tail_Of_Exact(x, df, upper, std::min(Max_Digits, digits + 3));
    if (t.below_range || t.label.kind != Label::Kind::Finite)
        return std::nullopt;
    const Label candidate = (Exact(2) * Exact_Of_Label(t.label)).To_Label(digits);
    const Exact unit = Exact(2) * Half_Unit(candidate);
    // Below a power of ten the neighbour's unit is a tenth.
    for (const Exact& step : {Exact(0), Exact(-1), Exact(1), Exact(-1, 10)}) {
        const Label l = (Exact_Of_Label(candidate) + step * unit).To_Label(digits);
        const Exact mid = Exact_Of_Label(l);
        const Exact half = Half_Unit(l);
        const std::optional<int> below = Tail_Sign(x, df, upper, (mid - half) * Exact(1, 2));
        const std::optional<int> above = Tail_Sign(x, df, upper, (mid + half) * Exact(1, 2));
        if (!below || !above)
            return std::nullopt;
        if (*below >= 0 && *above < 0)
            return l;
    }
    return std::nullopt;
}

// An end of a confidence interval, ss / q with q the quantile of p, and its
// square root. The engine's label of q at W digits is q~ with |q - q~| <= h,
// h half its last digit's unit, and q~ - h > 0 (q~ >= 10^(E-1) > h), so
// ss / q lies in [ss / (q~ + h), ss / (q~ - h)] and its root in the roots of
// those: where both ends of an interval have one label at `digits` digits,
// that is the label of the end (of its root). W starts 8 digits past and
// grows to the engine's 100.
struct Interval_End {
    Shown variance, sd;
    bool certified = false;
};
Interval_End Quotient_End(const Exact& ss, const Exact& p, std::int32_t df, bool upper, int digits)
{
    Interval_End out;
    if (ss.Sign() == 0) {
        out.certified = true;
        return out;
    }
    bool var_done = false, sd_done = false;
    for (int w = std::min(Max_Digits, digits + 8);; w = std::min(Max_Digits, w + 20)) {
        const std::optional<Label> q = Quantile_Label(p, df, upper, w);
        if (!q)
            break;
        const Exact qv = Exact_Of_Label(*q);
        const Exact h = Half_Unit(*q);
        const Exact lo = ss / (qv + h);
        const Exact hi = ss / (qv - h);
        const Extended value = (ss / qv).To_Extended();
        if (!var_done) {
            out.variance = {lo.To_Label(digits), value};
            var_done = out.variance.label == hi.To_Label(digits);
        }
        if (!sd_done) {
            out.sd = {lo.Sqrt_Label(digits), std::sqrt(value)};
            sd_done = out.sd.label == hi.Sqrt_Label(digits);
        }
        if ((var_done && sd_done) || w == Max_Digits)
            break;
    }
    if (out.variance.label.kind == Label::Kind::Zero) {
        // No quantile in the extended range (a lower quantile below it): the
        // end lies beyond what is shown.
        out.variance = {Label{Label::Kind::Infinity, false, "", 0},
                        std::numeric_limits<Extended>::infinity()};
        out.sd = out.variance;
    }
    out.certified = var_done && sd_done;
    return out;
}

}  // namespace

Text_Table Parse_Table_Text(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        const std::string_view t = Trim(line);
        if (!t.empty() && t.front() != '#')
            lines.push_back(line);
        start = end + 1;
    }
    char sep = ' ';
    for (std::string_view l : lines)
        if (l.find('\t') != std::string_view::npos)
            sep = '\t';
    if (sep == ' ')
        for (std::string_view l : lines)
            if (l.find(',') != std::string_view::npos)
                sep = ',';
    std::vector<std::vector<std::string>> rows;
    for (std::string_view l : lines)
        rows.push_back(Split(l, sep));

    Text_Table out;
    if (rows.empty())
        return out;
    bool label_column = rows.size() >= 2;
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (rows[i].empty() || Reads_As_Number(rows[i][0]))
            label_column = false;
    bool header = false;
    for (std::size_t j = label_column ? 1 : 0; j < rows[0].size(); ++j)
        if (!Reads_As_Number(rows[0][j]))
            header = true;
    std::size_t first = 0;
    if (header) {
        out.column_labels = rows[0];
        first = 1;
    }
    for (std::size_t i = first; i < rows.size(); ++i) {
        std::vector<std::string> r = rows[i];
        if (label_column) {
            out.row_labels.push_back(r.front());
            r.erase(r.begin());
        }
        out.cells.push_back(std::move(r));
    }
    // A header over the labels' column as well loses its corner.
    if (label_column && !out.cells.empty() && out.column_labels.size() == out.cells[0].size() + 1)
        out.column_labels.erase(out.column_labels.begin());
    for (std::size_t i = 1; i < out.cells.size(); ++i)
        if (out.cells[i].size() != out.cells[0].size())
            throw Stat_Input_Error(std::to_string(i + 1) + " 行目の値の数 (" +
                                   std::to_string(out.cells[i].size()) + ") が 1 行目 (" +
                                   std::to_string(out.cells[0].size()) + ") と異なります。");
    return out;
}

void Check_Count_Table(const Count_Table& t)
{
    if (t.rows < 2 || t.cols < 2)
        throw Stat_Input_Error("表には 2 行以上、2 列以上が必要です (" + std::to_string(t.rows) +
                               " 行 " + std::to_string(t.cols) + " 列)。");
    if (t.rows > Max_Table_Side || t.cols > Max_Table_Side)
        throw Stat_Input_Error("表が大きすぎます (" + std::to_string(t.rows) + " 行 " +
                               std::to_string(t.cols) + " 列、上限は " +
                               std::to_string(Max_Table_Side) + " 行 " +
                               std::to_string(Max_Table_Side) + " 列)。");
    std::int64_t total = 0;
    for (int i = 0; i < t.rows; ++i)
        for (int j = 0; j < t.cols; ++j) {
            const std::int64_t v = t.at(i, j);
            if (v < 0)
                throw Stat_Input_Error(Cell_Name(i, j) + "の度数 「" + std::to_string(v) +
                                           "」 が負です。度数は 0 以上の整数です。",
                                       i, j);
            if (v > Max_Count)
                throw Stat_Input_Error(Cell_Name(i, j) + "の度数 「" + std::to_string(v) +
                                           "」 が大きすぎます (上限は 10^15)。",
                                       i, j);
            total += v;  // at most 10^4 cells of 10^15: no overflow
        }
    if (total > Max_Total)
        throw Stat_Input_Error("度数の合計が大きすぎます (上限は 10^18)。");
    for (int i = 0; i < t.rows; ++i) {
        std::int64_t s = 0;
        for (int j = 0; j < t.cols; ++j)
            s += t.at(i, j);
        if (s == 0)
            throw Stat_Input_Error(std::to_string(i + 1) + " 行目の合計が 0 です。", i, -1);
    }
    for (int j = 0; j < t.cols; ++j) {
        std::int64_t s = 0;
        for (int i = 0; i < t.rows; ++i)
            s += t.at(i, j);
        if (s == 0)
            throw Stat_Input_Error(std::to_string(j + 1) + " 列目の合計が 0 です。", -1, j);
    }
}

Count_Table Read_Count_Table(const Text_Table& table)
{
    Count_Table t;
    t.rows = static_cast<int>(table.cells.size());
    t.cols = t.rows > 0 ? static_cast<int>(table.cells[0].size()) : 0;
    if (t.rows > Max_Table_Side || t.cols > Max_Table_Side || t.rows < 2 || t.cols < 2) {
        Check_Count_Table(t);
    }
    for (int i = 0; i < t.rows; ++i)
        for (int j = 0; j < t.cols; ++j)
            try {
                t.counts.push_back(Read_Count(table.cells[i][j], Cell_Name(i, j)));
            } catch (const Stat_Input_Error& e) {
                throw Stat_Input_Error(e.what(), i, j);
            }
    Check_Count_Table(t);
    return t;
}

Independence_Result Test_Independence(const Count_Table& t, const Independence_Options& options)
{
    Check_Count_Table(t);
    const bool two_by_two = t.rows == 2 && t.cols == 2;
    if (options.yates && !two_by_two)
        throw Stat_Input_Error("イェイツの補正は 2×2 表にだけ使えます。");
    const int digits = options.digits;

    Independence_Result r;
    r.rows = t.rows;
    r.cols = t.cols;
    std::vector<std::int64_t> row_sum(t.rows, 0), col_sum(t.cols, 0);
    for (int i = 0; i < t.rows; ++i)
        for (int j = 0; j < t.cols; ++j) {
            row_sum[i] += t.at(i, j);
            col_sum[j] += t.at(i, j);
        }
    for (std::int64_t s : row_sum)
        r.total += s;
    const std::int64_t n = r.total;
    const Exact N(n);
    r.df = (t.rows - 1) * (t.cols - 1);

    // X^2 = N sum_i (1 / R_i) sum_j O_ij^2 / C_j - N, exactly.
    Exact x2;
    for (int i = 0; i < t.rows; ++i) {
        Exact inner;
        for (int j = 0; j < t.cols; ++j) {
            const Exact o(t.at(i, j));
            inner += o * o / Exact(col_sum[j]);
        }
        x2 += inner / Exact(row_sum[i]);
    }
    x2 = x2 * N - N;
    r.statistic = Show(x2, digits);
    r.p_value = Tail_Of_Exact(x2, r.df, true, digits);

    // Cramer's V^2 = X^2 / (N (min(r, c) - 1)), its root decided exactly.
    const Exact v2 = x2 / (N * Exact(std::min(t.rows, t.cols) - 1));
    r.cramers_v = {v2.Sqrt_Label(digits), std::sqrt(v2.To_Extended())};

    std::vector<Exact> expected;
    for (int i = 0; i < t.rows; ++i)
        for (int j = 0; j < t.cols; ++j) {
            const Exact R(row_sum[i]), C(col_sum[j]);
            const Exact ex = R * C / N;
            expected.push_back(ex);
            // With d = N O - R C: O - E = d / N, the contribution
            // (O - E)^2 / E = d^2 / (N R C), and the adjusted residual
            // (O - E) / sqrt(E (1 - R/N)(1 - C/N)) has the square
            // d^2 N / (R C (N - R)(N - C)); all exact.
            const Exact d = N * Exact(t.at(i, j)) - R * C;
            const Exact d2 = d * d;
            r.contributions.push_back(Show(d2 / (N * R * C), digits));
            r.residuals.push_back(
                Show_Signed_Root(d2 * N / (R * C * (N - R) * (N - C)), d.Sign(), digits));
        }
    Show_Expected(r, expected, digits);

    const G_Result g = G_Test(t.counts, expected, r.df, digits);
    r.g_statistic = g.g;
    r.g_p_value = g.p;

    if (two_by_two) {
        // |O - E| is the same in every cell of a 2 x 2 table: |ad - bc| / N.
        // Yates: sum (|O - E| - 1/2)^2 / E with |O - E| - 1/2 floored at 0.
        r.yates_applied = options.yates;
        Exact dev = (Exact(t.at(0, 0)) - Exact(row_sum[0]) * Exact(col_sum[0]) / N).Abs();
        dev -= Exact(1, 2);
        if (dev.Sign() < 0)
            dev = Exact(0);
        Exact inv_e_sum;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                inv_e_sum += N / (Exact(row_sum[i]) * Exact(col_sum[j]));
        const Exact yates = dev * dev * inv_e_sum;
        r.yates_statistic = Show(yates, digits);
        r.yates_p_value = Tail_Of_Exact(yates, r.df, true, digits);
    }

    if (options.fisher) {
        Fisher_Result f;
        const std::optional<Fisher_Exact> fe = Fisher_Exact_Test(t.counts, t.rows, t.cols,
                                                                 options.fisher_max_steps);
        if (fe) {
            f.computed = true;
            f.two_sided = From_Exact_Probability(fe->two_sided, digits);
            if (fe->less)
                f.less = From_Exact_Probability(*fe->less, digits);
            if (fe->greater)
                f.greater = From_Exact_Probability(*fe->greater, digits);
        } else {
            f.note = "フィッシャーの正確検定は計算量が上限を超えるため計算しませんでした。";
        }
        r.fisher = f;
    }
    Small_Expected_Warnings(r.warnings, r.cells_below_5, r.cells_below_1, t.rows * t.cols,
                            r.min_expected, two_by_two);
    return r;
}

Fit_Result Test_Goodness_Of_Fit(const std::vector<std::string>& observed, const Fit_Options& o)
{
    const int k = static_cast<int>(observed.size());
    if (k < 2)
        throw Stat_Input_Error("適合度検定には 2 つ以上の階級が必要です。");
    if (k > Max_Table_Side * Max_Table_Side)
        throw Stat_Input_Error("階級が多すぎます。");
    std::vector<std::int64_t> obs;
    std::int64_t n = 0;
    for (int i = 0; i < k; ++i) {
        try {
            obs.push_back(Read_Count(observed[i], std::to_string(i + 1) + " 番目の階級"));
        } catch (const Stat_Input_Error& e) {
            throw Stat_Input_Error(e.what(), 0, i);
        }
        n += obs.back();
    }
    if (n == 0)
        throw Stat_Input_Error("観測度数の合計が 0 です。");
    if (n > Max_Total)
        throw Stat_Input_Error("度数の合計が大きすぎます (上限は 10^18)。");
    if (o.estimated < 0 || k - 1 - o.estimated < 1)
        throw Stat_Input_Error("自由度 k − 1 − m が 1 未満です (k = " + std::to_string(k) +
                                   ", m = " + std::to_string(o.estimated) + ")。",
                               -1, -1, "estimated");
    const Exact N(n);
    std::vector<Exact> weight;
    if (o.kind == Expected_Kind::Uniform) {
        weight.assign(static_cast<std::size_t>(k), Exact(1));
    } else {
        if (static_cast<int>(o.expected.size()) != k)
            throw Stat_Input_Error("期待値の数 (" + std::to_string(o.expected.size()) +
                                   ") が階級の数 (" + std::to_string(k) + ") と異なります。");
        for (int i = 0; i < k; ++i) {
            const std::string_view s = Trim(o.expected[i]);
            const std::optional<Exact> v = Exact::From_Decimal(s);
            const std::string where = std::to_string(i + 1) + " 番目の期待値 「" + std::string(s) +
                                      "」";
            if (!v)
                throw Stat_Input_Error(where + " は数として読めません。", 1, i, "expected");
            if (v->Sign() <= 0)
                throw Stat_Input_Error(where + " は正の数でなければなりません。", 1, i, "expected");
            weight.push_back(*v);
        }
    }
    Exact wsum;
    for (const Exact& w : weight)
        wsum += w;
    if (o.kind == Expected_Kind::Proportions && Exact(1, 1'000'000'000) < (wsum - Exact(1)).Abs())
        throw Stat_Input_Error(
            "期待比率の合計 " + Format_Label(wsum.To_Label(12), ".") + " が 1 ではありません。", 1,
            -1, "expected");

    Fit_Result r;
    r.classes = k;
    r.total = n;
    r.df = k - 1 - o.estimated;
    Exact x2;
    std::vector<Exact> expected;
    for (int i = 0; i < k; ++i) {
        const Exact ex = N * weight[i] / wsum;
        const Exact diff = Exact(obs[i]) - ex;
        const Exact c = diff * diff / ex;
        x2 += c;
        expected.push_back(ex);
        r.contributions.push_back(Show(c, o.digits));
        // (O - E) / sqrt(E), the root of the contribution with the sign of O - E.
        r.residuals.push_back(Show_Signed_Root(c, diff.Sign(), o.digits));
    }
    Show_Expected(r, expected, o.digits);
    r.statistic = Show(x2, o.digits);
    r.p_value = Tail_Of_Exact(x2, r.df, true, o.digits);
    // Cohen's w = sqrt(X^2 / N), its root decided exactly.
    r.cohens_w = Show_Signed_Root(x2 / N, 1, o.digits);
    const G_Result g = G_Test(obs, expected, r.df, o.digits);
    r.g_statistic = g.g;
    r.g_p_value = g.p;
    Small_Expected_Warnings(r.warnings, r.cells_below_5, r.cells_below_1, k, r.min_expected, false);
    return r;
}

Expected_Kind Expected_Kind_Of(const std::vector<std::string>& expected)
{
    if (expected.empty())
        return Expected_Kind::Uniform;
    for (const std::string& s : expected) {
        const std::optional<Exact> v = Exact::From_Decimal(Trim(s));
        if (!v || Exact(1) < *v)
            return Expected_Kind::Counts;
    }
    return Expected_Kind::Proportions;
}

Shown Read_Alpha(std::string_view text)
{
    const std::optional<Exact> alpha = Exact::From_Decimal(Trim(text));
    if (!alpha || alpha->Sign() <= 0 || !(*alpha < Exact(1)))
        throw Stat_Input_Error(
            "有意水準 α 「" + std::string(Trim(text)) + "」 は 0 と 1 の間の数です。", -1, -1,
            "alpha");
    return Show(*alpha, Default_Digits);
}

std::string Decision_Text(const P_Value& p, const Shown& alpha, const std::string& hypothesis)
{
    const std::string a = Format_Label(alpha.label, ".");
    // A p-value below the extended range lies below every alpha typed.
    if (p.below_range || p.value <= alpha.value)
        return "有意水準 α = " + a + " で「" + hypothesis + "」の仮説は棄却されます (p ≤ α)。";
    return "有意水準 α = " + a + " で「" + hypothesis + "」の仮説は棄却されません (p > α)。";
}

Variance_Result Test_Variance(const Variance_Input& in)
{
    Variance_Result r;
    Exact s2;
    if (!in.data.empty()) {
        std::vector<Exact> xs;
        Exact sum;
        for (std::size_t i = 0; i < in.data.size(); ++i) {
            const std::string_view s = Trim(in.data[i]);
            const std::optional<Exact> v = Exact::From_Decimal(s);
            if (!v)
                throw Stat_Input_Error(std::to_string(i + 1) + " 番目のデータ 「" + std::string(s) +
                                       "」 は数として読めません。");
            xs.push_back(*v);
            sum += *v;
        }
        r.n = static_cast<std::int64_t>(xs.size());
        if (r.n < 2)
            throw Stat_Input_Error("分散の検定には 2 個以上のデータが必要です。");
        const Exact mean = sum / Exact(r.n);
        for (const Exact& x : xs)
            s2 += (x - mean) * (x - mean);
        s2 /= Exact(r.n - 1);
    } else {
        const std::optional<Exact> nv = Exact::From_Decimal(Trim(in.n));
        if (!nv || !nv->Is_Integer() || nv->Sign() <= 0 || *nv < Exact(2) ||
            Exact(std::numeric_limits<std::int32_t>::max()) < *nv)
            throw Stat_Input_Error("標本の大きさ n 「" + std::string(Trim(in.n)) +
                                       "」 は 2 から 2147483647 の整数です。",
                                   -1, -1, "n");
        r.n = std::stoll(nv->To_Exact_Number().numerator);
        const std::optional<Exact> sv = Exact::From_Decimal(Trim(in.s2));
        if (!sv || sv->Sign() < 0)
            throw Stat_Input_Error(
                "標本分散 s² 「" + std::string(Trim(in.s2)) + "」 は 0 以上の数です。", -1, -1,
                "s2");
        s2 = *sv;
    }
    if (r.n - 1 > std::numeric_limits<std::int32_t>::max())
        throw Stat_Input_Error("データが多すぎます。");
    const std::optional<Exact> sigma = Exact::From_Decimal(Trim(in.sigma0_squared));
    if (!sigma || sigma->Sign() <= 0)
        throw Stat_Input_Error(
            "σ0² 「" + std::string(Trim(in.sigma0_squared)) + "」 は正の数です。", -1, -1,
            "sigma0_squared");
    const std::optional<Exact> alpha = Exact::From_Decimal(Trim(in.alpha));
    if (!alpha || alpha->Sign() <= 0 || !(*alpha < Exact(1)))
        throw Stat_Input_Error(
            "有意水準 α 「" + std::string(Trim(in.alpha)) + "」 は 0 と 1 の間の数です。", -1, -1,
            "alpha");
    r.df = static_cast<std::int32_t>(r.n - 1);
    r.s2 = Show(s2, in.digits);
    r.alpha = Show(*alpha, in.digits);
    const Exact ss = Exact(r.n - 1) * s2;  // (n - 1) s^2
    const Exact stat = ss / *sigma;
    r.statistic = Show(stat, in.digits);
    r.variance_ratio = Show(s2 / *sigma, in.digits);
    r.p_upper = Tail_Of_Exact(stat, r.df, true, in.digits);
    r.p_lower = Tail_Of_Exact(stat, r.df, false, in.digits);
    // Twice the smaller tail, at most 1. Which is smaller is the side of
    // the upper tail against 1/2 (the engine's values decide it unless they
    // lie close, then the arbiter); at exactly 1/2 both are, and 2T = 1.
    std::optional<int> upper_vs_half;
    if (!(std::fabs(r.p_upper.value - r.p_lower.value) < 0x1p-40L))
        upper_vs_half = r.p_upper.value < r.p_lower.value ? -1 : 1;
    else
        upper_vs_half = Tail_Sign(stat, r.df, true, Exact(1, 2));
    const bool upper_smaller = upper_vs_half.value_or(0) < 0 ||
                               (!upper_vs_half && r.p_upper.value < r.p_lower.value);
    const P_Value& smaller = upper_smaller ? r.p_upper : r.p_lower;
    r.p_two_sided.below_range = smaller.below_range;
    r.p_two_sided.value = std::min<Extended>(1, 2 * smaller.value);
    if (upper_vs_half && *upper_vs_half == 0) {
        r.p_two_sided.label = Label_Of_Extended(1, in.digits);
        r.p_two_sided.value = 1;
    } else if (!smaller.below_range) {
        const std::optional<Label> twice = Twice_Tail_Label(stat, r.df, upper_smaller, in.digits);
        r.p_two_sided.certified = twice.has_value() && upper_vs_half.has_value();
        r.p_two_sided.label = twice ? *twice : Label_Of_Extended(r.p_two_sided.value, in.digits);
    }

    // sigma^2 in [(n-1)s^2 / q_upper(a/2), (n-1)s^2 / q_lower(a/2)]; the
    // one-sided bounds with q of a.
    const Exact half_alpha = *alpha * Exact(1, 2);
    const Interval_End lo2 = Quotient_End(ss, half_alpha, r.df, true, in.digits);
    const Interval_End hi2 = Quotient_End(ss, half_alpha, r.df, false, in.digits);
    const Interval_End lo1 = Quotient_End(ss, *alpha, r.df, true, in.digits);
    const Interval_End hi1 = Quotient_End(ss, *alpha, r.df, false, in.digits);
    r.ci_variance = {lo2.variance, hi2.variance};
    r.ci_sd = {lo2.sd, hi2.sd};
    r.variance_lower_bound = lo1.variance;
    r.variance_upper_bound = hi1.variance;
    r.sd_lower_bound = lo1.sd;
    r.sd_upper_bound = hi1.sd;
    r.intervals_certified = lo2.certified && hi2.certified && lo1.certified && hi1.certified;
    if (s2.Sign() == 0)
        r.warnings.push_back("標本分散が 0 です。");
    return r;
}
