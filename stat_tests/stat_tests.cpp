#include "stat_tests.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "arbiter.h"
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
        out.emplace_back(Trim(line.substr(start, end == std::string_view::npos ? end : end - start)));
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
Shown Show(Extended v) { return {Label_Of_Extended(v, Default_Digits), v}; }

P_Value From_Exact_Probability(const Exact& p, int digits)
{
    P_Value out;
    out.label = p.To_Label(digits);
    out.value = p.To_Extended();
    return out;
}

// phi(u) = (1 + u) ln(1 + u) - u, the term of G per unit of expectation
// (E phi(O/E - 1) = O ln(O/E) - O + E, each >= 0). Its relative error is at
// most 32 units of 2^-64: below |u| = 1/2 the series u^2 sum_k (-u)^(k-2) /
// (k (k - 1)) of positive-leading alternating terms (each step 2 roundings,
// the tail below 2^-70 of the sum); above, log1p (within 3 units) and a
// cancellation by at most a factor 6.5 (at u = 1/2: 0.608 / 0.108 < 5.7; at
// u = -1/2: 0.5 / 0.153 < 3.3; between -1 and -1/2 phi >= 0.153 while both
// terms are at most 1).
Extended Phi(Extended u)
{
    if (u <= -1)
        return 1;  // O = 0: 0 ln 0 - 0 + E
    if (std::fabs(u) < 0.5L) {
        Extended sum = 0;
        Extended power = 1;  // (-u)^(k-2)
        for (int k = 2; k < 200; ++k) {
            const Extended term = power / (static_cast<Extended>(k) * (k - 1));
            sum += term;
            if (std::fabs(term) < 0x1p-70L * std::fabs(sum))
                break;
            power *= -u;
        }
        return u * u * sum;
    }
    return (1 + u) * std::log1p(u) - u;
}

// G = 2 sum E phi(u) from u = O/E - 1 and E, each the nearest extended
// value to its exact rational. The condition number of phi in u is
// u ln(1 + u) / phi(u): 2 near 0, below 45 down to 1 + u = O/E >= 10^-18;
// so each term is within (45 + 32 + 3) 2^-64 of itself, and the sum of n
// positive terms adds n - 1 units: G lies within (90 + n) 2^-64 relative,
// a bracket whose label is certified when both ends agree.
struct G_Bracket {
    Extended lo, mid, hi;
};
G_Bracket G_Of(const std::vector<Extended>& u, const std::vector<Extended>& e)
{
    Extended sum = 0;
    for (std::size_t i = 0; i < u.size(); ++i)
        sum += e[i] * Phi(u[i]);
    const Extended g = 2 * sum;
    const Extended rel = (90 + static_cast<Extended>(u.size())) * 0x1p-64L;
    return {g * (1 - rel), g, g * (1 + rel)};
}

Shown Show_Bracket(const G_Bracket& g)
{
    Shown out{Label_Of_Extended(g.mid, Default_Digits), g.mid};
    return out;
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
                std::to_string(below5) + " 個 (" + Percent(below5, cells) + ") あります (最小の期待度数 " +
                Format_Label(min_e.label, ".") + ")。カイ二乗近似は不正確なおそれがあります。");
    if (below1 > 0)
        w.push_back("期待度数が 1 未満のセルが " + std::to_string(below1) + " 個あります。");
    if (two_by_two)
        w.push_back("2×2 表ではフィッシャーの正確検定の p 値を参照してください。");
}

// The label of 2 T(x) for the exact statistic x: T from the arbiter to 30
// digits, 0.D x 10^E with |T - 0.D x 10^E| <= 10^(E-30) / 2, so that 2T lies
// within 10^(E-30) of 2D x 10^(E-30); the label when both ends of that
// interval round to the same digits (they do unless 2T lies within about
// 10^-21 of itself of a midpoint), else nullopt. No guess past the arbiter's
// cap either.
std::optional<Label> Twice_Tail_Label(const Exact& x, std::int32_t df, bool upper, int digits)
{
    constexpr int Wide = 30;
    Label t;
    try {
        t = Arbiter_Tail_Label(x.To_Exact_Number(), {std::to_string(df), "1"}, upper, false, Wide);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (t.kind != Label::Kind::Finite || t.digits.size() != Wide || digits >= Wide - 4)
        return std::nullopt;
    unsigned __int128 d = 0;
    for (const char c : t.digits)
        d = d * 10 + static_cast<unsigned>(c - '0');
    const auto round_at = [&](unsigned __int128 v) {
        // v x 10^(E - 30) to `digits` significant digits.
        std::string s;
        for (unsigned __int128 w = v; w > 0; w /= 10)
            s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(w % 10)));
        Label l;
        l.kind = Label::Kind::Finite;
        l.exponent = t.exponent + static_cast<std::int64_t>(s.size()) - Wide;
        std::string head = s.substr(0, static_cast<std::size_t>(digits));
        const std::string rest = s.substr(static_cast<std::size_t>(digits));
        const bool up = !rest.empty() && (rest[0] > '5' || (rest[0] == '5' &&
                                                             rest.find_first_not_of('0', 1) != std::string::npos));
        if (up) {
            int i = digits - 1;
            while (i >= 0 && head[static_cast<std::size_t>(i)] == '9')
                head[static_cast<std::size_t>(i--)] = '0';
            if (i < 0) {
                head.insert(head.begin(), '1');
                head.pop_back();
                ++l.exponent;
            } else {
                ++head[static_cast<std::size_t>(i)];
            }
        }
        l.digits = head;
        return l;
    };
    // A midpoint at the lower end rounds down there and up just above it,
    // so the two ends differ and the label is refused; at the upper end
    // the value does not reach it (the arbiter's label is the nearest, so
    // the bound is strict unless T is itself a decimal of 31 digits).
    const Label lo = round_at(2 * d - 1);
    const Label hi = round_at(2 * d + 1);
    if (!(lo == hi))
        return std::nullopt;
    return lo;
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
                                       "」 が負です。度数は 0 以上の整数です。", i, j);
            if (v > Max_Count)
                throw Stat_Input_Error(Cell_Name(i, j) + "の度数 「" + std::to_string(v) +
                                       "」 が大きすぎます (上限は 10^15)。", i, j);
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

    std::vector<Extended> u, e;
    const Extended nl = static_cast<Extended>(n);
    bool first_min = true;
    Exact min_e;
    for (int i = 0; i < t.rows; ++i)
        for (int j = 0; j < t.cols; ++j) {
            const Exact ex = Exact(row_sum[i]) * Exact(col_sum[j]) / N;
            r.expected.push_back(Show(ex, digits));
            if (first_min || ex < min_e) {
                min_e = ex;
                first_min = false;
            }
            if (ex < Exact(5))
                ++r.cells_below_5;
            if (ex < Exact(1))
                ++r.cells_below_1;
            // N O - R C exactly, then rounded once.
            const Extended dl =
                (N * Exact(t.at(i, j)) - Exact(row_sum[i]) * Exact(col_sum[j])).To_Extended();
            const Extended rl = static_cast<Extended>(row_sum[i]);
            const Extended cl = static_cast<Extended>(col_sum[j]);
            r.contributions.push_back(Show(dl / nl * (dl / (rl * cl))));
            // (O - E) / sqrt(E (1 - R/N)(1 - C/N)), O - E = d / N
            const Extended var = rl * cl / nl * ((nl - rl) / nl) * ((nl - cl) / nl);
            r.residuals.push_back(Show(dl / nl / std::sqrt(var)));
            u.push_back((Exact(t.at(i, j)) / ex - Exact(1)).To_Extended());
            e.push_back(ex.To_Extended());
        }
    r.min_expected = Show(min_e, digits);

    const G_Bracket g = G_Of(u, e);
    r.g_statistic = Show_Bracket(g);
    r.g_p_value = Tail_Of_Bracket(g.lo, g.hi, r.df, true, digits);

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
        const std::optional<Fisher_Exact> fe =
            Fisher_Exact_Test(t.counts, t.rows, t.cols, options.fisher_max_steps);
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
            const std::string where = std::to_string(i + 1) + " 番目の期待値 「" + std::string(s) + "」";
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
        throw Stat_Input_Error("期待比率の合計 " + Format_Label(wsum.To_Label(12), ".") +
                                   " が 1 ではありません。", 1, -1, "expected");

    Fit_Result r;
    r.classes = k;
    r.total = n;
    r.df = k - 1 - o.estimated;
    Exact x2;
    std::vector<Extended> u, e;
    bool first_min = true;
    Exact min_e;
    for (int i = 0; i < k; ++i) {
        const Exact ex = N * weight[i] / wsum;
        const Exact diff = Exact(obs[i]) - ex;
        const Exact c = diff * diff / ex;
        x2 += c;
        r.expected.push_back(Show(ex, o.digits));
        r.contributions.push_back(Show(c, o.digits));
        r.residuals.push_back(Show(diff.To_Extended() / std::sqrt(ex.To_Extended())));
        if (first_min || ex < min_e) {
            min_e = ex;
            first_min = false;
        }
        if (ex < Exact(5))
            ++r.cells_below_5;
        if (ex < Exact(1))
            ++r.cells_below_1;
        u.push_back((diff / ex).To_Extended());
        e.push_back(ex.To_Extended());
    }
    r.min_expected = Show(min_e, o.digits);
    r.statistic = Show(x2, o.digits);
    r.p_value = Tail_Of_Exact(x2, r.df, true, o.digits);
    const G_Bracket g = G_Of(u, e);
    r.g_statistic = Show_Bracket(g);
    r.g_p_value = Tail_Of_Bracket(g.lo, g.hi, r.df, true, o.digits);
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
        throw Stat_Input_Error("有意水準 α 「" + std::string(Trim(text)) +
                                   "」 は 0 と 1 の間の数です。", -1, -1, "alpha");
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
                                       "」 は 2 から 2147483647 の整数です。", -1, -1, "n");
        r.n = std::stoll(nv->To_Exact_Number().numerator);
        const std::optional<Exact> sv = Exact::From_Decimal(Trim(in.s2));
        if (!sv || sv->Sign() < 0)
            throw Stat_Input_Error("標本分散 s² 「" + std::string(Trim(in.s2)) +
                                       "」 は 0 以上の数です。", -1, -1, "s2");
        s2 = *sv;
    }
    if (r.n - 1 > std::numeric_limits<std::int32_t>::max())
        throw Stat_Input_Error("データが多すぎます。");
    const std::optional<Exact> sigma = Exact::From_Decimal(Trim(in.sigma0_squared));
    if (!sigma || sigma->Sign() <= 0)
        throw Stat_Input_Error("σ0² 「" + std::string(Trim(in.sigma0_squared)) +
                                   "」 は正の数です。", -1, -1, "sigma0_squared");
    const std::optional<Exact> alpha = Exact::From_Decimal(Trim(in.alpha));
    if (!alpha || alpha->Sign() <= 0 || !(*alpha < Exact(1)))
        throw Stat_Input_Error("有意水準 α 「" + std::string(Trim(in.alpha)) +
                                   "」 は 0 と 1 の間の数です。", -1, -1, "alpha");
    r.df = static_cast<std::int32_t>(r.n - 1);
    r.s2 = Show(s2, in.digits);
    r.alpha = Show(*alpha, in.digits);
    const Exact ss = Exact(r.n - 1) * s2;  // (n - 1) s^2
    const Exact stat = ss / *sigma;
    r.statistic = Show(stat, in.digits);
    r.p_upper = Tail_Of_Exact(stat, r.df, true, in.digits);
    r.p_lower = Tail_Of_Exact(stat, r.df, false, in.digits);
    // Twice the smaller tail, at most 1.
    const bool upper_smaller = r.p_upper.value < r.p_lower.value;
    const P_Value& smaller = upper_smaller ? r.p_upper : r.p_lower;
    r.p_two_sided.below_range = smaller.below_range;
    r.p_two_sided.value = std::min<Extended>(1, 2 * smaller.value);
    r.p_two_sided.certified = r.p_two_sided.value == 1;
    if (!smaller.below_range)
        r.p_two_sided.label = Label_Of_Extended(r.p_two_sided.value, Default_Digits);
    if (!smaller.below_range && r.p_two_sided.value < 1) {
        if (const std::optional<Label> twice =
                Twice_Tail_Label(stat, r.df, upper_smaller, Default_Digits)) {
            r.p_two_sided.label = *twice;
            r.p_two_sided.certified = true;
        }
    }

    // sigma^2 in [(n-1)s^2 / q_upper(a/2), (n-1)s^2 / q_lower(a/2)].
    const Extended a = alpha->To_Extended();
    const Extended ssl = ss.To_Extended();
    const Extended lo2 = ssl / Upper_Quantile(a / 2, r.df);
    const Extended hi2 = ssl / Lower_Quantile(a / 2, r.df);
    r.ci_variance = {Show(lo2), Show(hi2)};
    r.ci_sd = {Show(std::sqrt(lo2)), Show(std::sqrt(hi2))};
    const Extended lo1 = ssl / Upper_Quantile(a, r.df);
    const Extended hi1 = ssl / Lower_Quantile(a, r.df);
    r.variance_lower_bound = Show(lo1);
    r.variance_upper_bound = Show(hi1);
    r.sd_lower_bound = Show(std::sqrt(lo1));
    r.sd_upper_bound = Show(std::sqrt(hi1));
    if (s2.Sign() == 0)
        r.warnings.push_back("標本分散が 0 です。");
    return r;
}
