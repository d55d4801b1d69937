#include "command_line.h"

#include <langinfo.h>
#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <istream>
#include <limits>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert.h"
#include "decimal_separator.h"
#include "default_table.h"
#include "label.h"
#include "messages.h"
#include "number_input.h"
#include "question.h"
#include "test_commands.h"
#include "typed_number.h"

namespace {

enum Exit_Status { Answered = 0, Calculation_Failed = 1, Refused = 2 };

const char* const Usage_Text =
    "使い方: chisquare                       ウィンドウを開きます\n"
    "        chisquare --distribution        分布と表のウィンドウを開きます\n"
    "        chisquare P DF                  上側確率 P の限界値を書きます\n"
    "        chisquare --lower P DF          下側確率 P の限界値を書きます\n"
    "        chisquare --upper-tail X DF     上側確率 P(X > x) を書きます\n"
    "        chisquare --lower-tail X DF     下側確率 P(X <= x) を書きます\n"
    "        chisquare --interval A B DF     区間の確率 P(a < X <= b) を書きます\n"
    "        chisquare --density X DF        密度 f(x) を書きます\n"
    "        chisquare --two-sided ALPHA DF  両側 ALPHA の二つの限界値を書きます\n"
    "        chisquare --batch [形式]        標準入力の各行に答えます\n"
    "        chisquare --table [--lower] [--df LIST] [--p LIST] [--csv]\n"
    "                                        限界値の表を書きます\n"
    "        chisquare --plot FILE [形式] A DF  答えを書き、その図を FILE に描きます\n"
    "        どの形式にも --digits N (有効桁数) を、確率と密度には --log (自然対数で\n"
    "        書く) を、限界値には --log-p (P を ln P として読む) "
    "を添えられます\n" CHISQUARE_TEST_USAGE "        chisquare --help | --version\n";

const char* const Help_Text =
    "\n"
    "カイ二乗分布の限界値と確率、密度を有効数字 9 桁 (--digits N で N 桁) で計算します。\n"
    "どの答えも、入力した数そのもの (0.05 なら 0.05 ちょうど) に対する正確な値を\n"
    "その桁数に正しく丸めたものです。引数がなければ計算機のウィンドウを開き、引数が\n"
    "あればウィンドウを開かずに答えを標準出力に書きます。\n"
    "\n"
    "  P DF                 上側確率 P (0 < P < 1) と自由度 DF (0 より大きい実数。\n"
    "                       2.5、1e-3、3.7E11 のようにも書けます。整数なら $A や\n"
    "                       0xA のような 16 進数も可) の限界値、つまり\n"
    "                       P(X > x) = P となる x を書きます。\n"
    "                       例: chisquare 0.05 2.5 は 6.92807611\n"
    "  --lower P DF         下側確率 P の限界値、つまり P(X <= x) = P となる x。\n"
    "  --upper-tail X DF    統計量 X = x (x >= 0) の上側確率 P(X > x) (p 値)。\n"
    "  --lower-tail X DF    下側確率 P(X <= x) (分布関数の値)。\n"
    "  --interval A B DF    区間の確率 P(a < X <= b) (0 <= a <= b)。\n"
    "                       例: chisquare --interval 1 5 3 は 0.629454813\n"
    "  --density X DF       密度 f(x) (x >= 0)。x = 0 では極限 (自由度が 2 より小さければ\n"
    "                       ∞、2 なら 0.5、2 より大きければ 0) です。\n"
    "                       例: chisquare --density 1 2.5 は 0.281348226\n"
    "  --two-sided ALPHA DF 両側 ALPHA の下側と上側の限界値 (両すそに ALPHA/2 ずつ)\n"
    "                       をタブで区切って 1 行に書きます。\n"
    "  --digits N           答えを有効数字 N 桁 (1 から 100。既定は 9) で書きます。\n"
    "                       どの形式にも、--batch と --table にも使えます。\n"
    "                       例: chisquare --digits 30 0.05 1 は\n"
    "                       3.84145882069412595836137543736\n"
    "  --log                確率 (--upper-tail、--lower-tail、--interval) と密度\n"
    "                       (--density) をその自然対数で書きます。拡張精度の範囲より\n"
    "                       小さい確率にも答えます。\n"
    "                       例: chisquare --log --upper-tail 100000 10 は -49959.8989\n"
    "  --log-p              限界値の形式 (P DF、--lower、--table) で P をその自然対数\n"
    "                       ln P (< 0) として読みます。どれほど小さい確率も書けます。\n"
    "                       例: chisquare --log-p -20000 100 は P(X > x) = e^-20000 と\n"
    "                       なる x (40683.0745)、chisquare --lower --log-p -5000 3\n"
    "  --batch              標準入力を終わりまで 1 行ずつ読みます。各行は二つの数\n"
    "                       (--interval なら三つ) を空白かタブで区切ったもので、\n"
    "                       --lower、--upper-tail、--lower-tail、--interval、--density、\n"
    "                       --two-sided のどれかと使えばその形式で、なければ「P DF」と\n"
    "                       して答えます。--digits、--log、--log-p も使えます。1 行ごとに\n"
    "                       答えか、その理由 (「設定された値が不適切です」など) を\n"
    "                       書きます。答えは計算するたびに書き出します。空行と # で\n"
    "                       始まる行はそのまま写します。\n"
    "  --table              限界値の表をタブ区切りで書きます。1 行目は df と確率、\n"
    "                       2 行目からは自由度ごとに 1 行です。--lower と使えば\n"
    "                       下側確率の限界値です (--digits、--log-p も使えます)。\n"
    "                       計算できない欄は空にし、その理由を自由度ごとに 1 回、\n"
    "                       標準エラーに書きます。\n"
    "  --df LIST            表の自由度。数 (2.5 のような実数も可) と整数の範囲 a-b を\n"
    "                       ; か空白で区切ります。小数点が , でないロケールでは , でも\n"
    "                       区切れます。既定は 1-30,40,50,60,70,80,90,100。\n"
    "  --p LIST             表の確率 (--log-p ならその自然対数)。; か空白で区切ります。\n"
    "                       小数点が , でないロケールでは , でも区切れます。\n"
    "                       既定は 0.995,0.99,0.975,0.95,0.9,0.1,0.05,0.025,0.01,0.005。\n"
    "  --csv                表をカンマ区切りで書きます。数の小数点はロケールによらず . です。\n"
    "  --plot FILE          一つの値を求める形式 (--interval と --density を除く) と使い、\n"
    "                       答えを書くとともに、密度とその範囲を塗った図を FILE に\n"
    "                       描きます。形式は拡張子 (.svg か .png) で決まります。\n"
    "                       ディスプレイは要りません。\n" CHISQUARE_TEST_HELP
    "  --distribution       確率と限界値、密度の図、限界値の表のウィンドウを開きます。\n"
    "  --help               この説明を書きます。\n"
    "  --version            版を書きます。\n"
    "\n"
    "自由度は 0 より大きい有限の実数、確率は拡張精度の最小の正規化数 (約 3.4E-4932)\n"
    "から 1 未満まで (--log-p なら ln P はどんな負の数でも) 計算します。答えが拡張精度の\n"
    "範囲の外に出るときだけエラーになります (--log の確率にはエラーがありません)。\n"
    "計算機のウィンドウは自身の計算で限界値を求めるため、自由度が大きいと\n"
    "「Floating point overflow.」となり、1 - p が 1 に丸められる p (約 5.4E-20 以下) は\n"
    "受け付けません。両方が答えるところでは答えは同じです。\n"
    "\n"
    "数の小数点はロケール (LC_ALL、LC_NUMERIC、LANG の順に最初に設定されたもの) に\n"
    "従います。LANG=de_DE.UTF-8 なら 0,05 と書き、答えも 3,84145882 となります。\n"
    "負の数も引数として読みます (chisquare -0.1 5 は不適切な入力です)。\n"
    "\n"
    "終了状態:\n"
    "  0  答えを書いた。--batch と --table は、計算できない行や欄があっても 0\n"
    "  1  計算のエラー (その文を標準エラーに書きます)、ウィンドウを開けない、\n"
    "     図を描けない、または標準出力に書けない・--batch の入力を読めない\n"
    "     (理由を書きます)\n"
    "  2  不適切な入力 (「設定された値が不適切です」を標準エラーに書きます。\n"
    "     --df、--p、--digits の誤りはそのオプション名も書きます)、または引数の誤り\n";

// The decimal separator of the user's locale, read once.
const std::string& Decimal_Separator()
{
    static const std::string separator = Locale_Decimal_Separator();
    return separator;
}

// What the window shows for an error of the calculation.
std::string Error_Text(Fault fault) { return Error_Report_Text(Fault_Text(fault)); }

// Standard output or input failed (a full disk, /dev/full, a directory as
// input): the system's reason, taken from errno where the stream failed.
class Stream_Failed : public std::exception {
public:
    Stream_Failed() : reason_(std::strerror(errno != 0 ? errno : EIO)) {}
    const char* what() const noexcept override { return reason_.c_str(); }

private:
    std::string reason_;
};

// Writes the text and flushes it, so that each answer is out as soon as it
// is computed and a write that fails is known at once.
void Put(std::ostream& out, const std::string& text)
{
    errno = 0;
    out << text << std::flush;
    if (!out)
        throw Stream_Failed();
}

int Usage_Error(std::ostream& err, const std::string& message)
{
    err << "chisquare: " << message << '\n' << Usage_Text << std::flush;
    return Refused;
}

// A refused option's value: the option named before the message.
int Option_Fault(std::ostream& err, const char* option)
{
    err << "chisquare: " << option << ": " << Input_Fault_Text << '\n' << std::flush;
    return Refused;
}

// What every answer of one command asks: its form, its number of digits,
// and the log scale of the answer (log_result) or of p (log_p).
struct Settings {
    Form form = Form::Upper_Quantile;
    int digits = Default_Digits;
    bool log_result = false;
    bool log_p = false;
};

// The numbers a form reads before df.
std::size_t Inputs(Form form) { return form == Form::Interval ? 2 : 1; }

bool Reads_Probability(Form form)
{
    return form == Form::Upper_Quantile || form == Form::Lower_Quantile || form == Form::Two_Sided;
}

// A probability as typed: p with Read_Probability's range (a two-sided
// alpha also leaves alpha/2 a normal number), or with log_p any ln p < 0.
std::optional<Typed_Number> Read_Typed_P(std::string_view text, const Settings& s,
                                         const std::string& sep)
{
    if (s.log_p) {
        std::optional<Typed_Number> t = Typed_From_Text(text, sep);
        if (!t || t->exact.numerator.front() != '-')
            return std::nullopt;
        return t;
    }
    // Read once: the typed number's extended value is Str_To_Real's, and
    // the range is Read_Probability's.
    std::optional<Typed_Number> t = Typed_From_Text(text, sep);
    constexpr Extended Smallest = std::numeric_limits<Extended>::min();
    if (!t || !(t->value >= Smallest && t->value < 1) ||
        (s.form == Form::Two_Sided && !(t->value / 2 >= Smallest)))
        return std::nullopt;
    return t;
}

// A statistic x >= 0 as typed ("-0" is 0).
std::optional<Typed_Number> Read_Typed_X(std::string_view text, const std::string& sep)
{
    std::optional<Typed_Number> t = Typed_From_Text(text, sep);
    if (!t || !(t->value >= 0))
        return std::nullopt;
    return t;
}

// Degrees of freedom as typed: a whole number (hexadecimal too) or any real
// df > 0.
std::optional<Typed_Number> Read_Typed_DF(std::string_view text, const std::string& sep)
{
    if (const std::optional<std::int32_t> whole = Read_Degrees(text))
        return Typed_From_Extended(*whole);
    std::optional<Typed_Number> t = Typed_From_Text(text, sep);
    if (!t || !(t->value > 0) || !std::isfinite(t->value))
        return std::nullopt;
    return t;
}

// The order of two decimals >= 0 (digits without leading or trailing
// zeros, 0.digits x 10^exponent).
bool Decimal_Less(const Decimal& a, const Decimal& b)
{
    if (a.digits.empty() || b.digits.empty())
        return a.digits.empty() && !b.digits.empty();
    if (a.exponent != b.exponent)
        return a.exponent < b.exponent;
    return a.digits < b.digits;
}

// A number as typed, written back in the result format with as many
// digits as it has (at least its whole part's, so that 20000 stays fixed;
// at most 100, rounded half away from zero beyond): the table's headings.
std::string Typed_Text(std::string_view text, const std::string& in_sep, const std::string& out_sep)
{
    const std::optional<Decimal> d = Decimal_From_Text(text, in_sep);
    if (!d)
        return std::string(text);
    if (d->digits.empty())
        return "0";
    Label l;
    l.kind = Label::Kind::Finite;
    l.negative = d->negative;
    l.exponent = d->exponent;
    const std::size_t n = std::clamp<std::size_t>(
        std::max<std::size_t>(d->digits.size(), d->exponent > 0 ? std::size_t(d->exponent) : 1),
        Min_Digits, Max_Digits);
    l.digits = d->digits;
    if (l.digits.size() > n) {
        const bool up = l.digits[n] >= '5';
        l.digits.resize(n);
        for (std::size_t k = n; up && k-- > 0;) {
            if (l.digits[k] != '9') {
                ++l.digits[k];
                break;
            }
            l.digits[k] = '0';
            if (k == 0) {
                l.digits[0] = '1';
                ++l.exponent;
            }
        }
    }
    l.digits.resize(n, '0');
    return Format_Label(l, out_sep);
}

// An answer's text or the reason there is none, its status, and the region
// it describes.
struct Outcome {
    int status;
    std::string text;
    Plot_Request region;
};

Outcome Refusal() { return {Refused, Input_Fault_Text, {}}; }

// The numbers are read and checked in their order, df last, as the window
// reads p before df; then the engine answers the question.
Outcome Respond(const Settings& s, std::span<const std::string_view> fields,
                const std::string& sep)
{
    Question q;
    q.form = s.form;
    q.digits = s.digits;
    q.log_result = s.log_result;
    q.log_p = s.log_p;
    std::optional<Typed_Number> a = Reads_Probability(s.form) ? Read_Typed_P(fields[0], s, sep)
                                                              : Read_Typed_X(fields[0], sep);
    if (!a)
        return Refusal();
    q.a = std::move(*a);
    if (s.form == Form::Interval) {
        std::optional<Typed_Number> b = Read_Typed_X(fields[1], sep);
        if (!b ||
            Decimal_Less(*Decimal_From_Text(fields[1], sep), *Decimal_From_Text(fields[0], sep)))
            return Refusal();
        q.b = std::move(*b);
    }
    std::optional<Typed_Number> df = Read_Typed_DF(fields.back(), sep);
    if (!df)
        return Refusal();
    q.df = std::move(*df);

    const Answer answer = Ask(q);
    if (answer.fault)
        return {Calculation_Failed, Error_Text(*answer.fault), {}};
    std::string text;
    for (const Label& l : answer.labels) {
        if (!text.empty())
            text += '\t';
        text += Format_Label(l, sep);
    }

    // The region, for its picture.
    Plot_Request region{Region::Upper, q.df.value, 0, 0};
    switch (s.form) {
    case Form::Upper_Quantile:
        region = {Region::Upper, region.df, answer.values.front(), 0};
        break;
    case Form::Lower_Quantile:
        region = {Region::Lower, region.df, answer.values.front(), 0};
        break;
    case Form::Upper_Tail:
        region = {Region::Upper, region.df, q.a.value, 0};
        break;
    case Form::Lower_Tail:
        region = {Region::Lower, region.df, q.a.value, 0};
        break;
    case Form::Two_Sided:
        region = {Region::Two_Sided, region.df, answer.values.front(), answer.values.back()};
        break;
    case Form::Interval:
    case Form::Density:
        break;
    }
    return {Answered, text, region};
}

int One_Value(const Settings& s, const std::vector<std::string_view>& fields,
              const std::optional<std::string>& plot_file, const Plot_Writer& plot,
              std::ostream& out, std::ostream& err)
{
    const std::string sep = Decimal_Separator();
    // A picture that could not be written is known before anything is
    // computed or written.
    if (plot_file) {
        const std::string reason = plot.check(*plot_file);
        if (!reason.empty()) {
            err << "chisquare: " << reason << '\n' << std::flush;
            return Calculation_Failed;
        }
    }
    const Outcome outcome = Respond(s, fields, sep);
    if (outcome.status != Answered) {
        err << outcome.text << '\n' << std::flush;
        return outcome.status;
    }
    Put(out, outcome.text + '\n');
    if (plot_file) {
        const std::string reason = plot.write(outcome.region, *plot_file);
        if (!reason.empty()) {
            err << "chisquare: " << reason << '\n' << std::flush;
            return Calculation_Failed;
        }
    }
    return Answered;
}

// The answer for one line of as many fields as the form reads. A line of
// fewer or more cannot be typed into the boxes as such, so it is refused
// input.
std::string Batch_Answer(const Settings& s, std::string_view line, const std::string& sep)
{
    // The fields as Split_Fields gives them (runs of spaces and tabs
    // between), here without a vector: a line of more than the form reads is
    // refused once one more is seen.
    std::array<std::string_view, 4> fields;
    const std::size_t wanted = Inputs(s.form) + 1;
    std::size_t count = 0, i = 0;
    while (count <= wanted) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i == line.size())
            break;
        const std::size_t begin = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        fields[count++] = line.substr(begin, i - begin);
    }
    if (count != wanted)
        return Input_Fault_Text;
    return Respond(s, std::span(fields.data(), count), sep).text;
}

int Batch(const Settings& s, std::istream& in, std::ostream& out)
{
    const std::string sep = Decimal_Separator();
    std::string line;
    for (;;) {
        errno = 0;
        if (!std::getline(in, line))
            break;
        // A line ended by CR LF is the same line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (Is_Blank(line) || line.front() == '#') {
            line += '\n';
            Put(out, line);
        } else {
            std::string answer = Batch_Answer(s, line, sep);
            answer += '\n';
            Put(out, answer);
        }
    }
    // The end of the input, or a read that failed: standard input shares
    // its error flag with the C stream beneath it.
    if (in.bad() || (&in == &std::cin && std::ferror(stdin)))
        throw Stream_Failed();
    return Answered;
}

// One row of the table: a df, its heading, and its quantiles.
void Table_Row(const Settings& s, const Typed_Number& df, const std::string& heading,
               const std::vector<Typed_Number>& columns, const std::string& sep, char delimiter,
               std::ostream& out, std::ostream& err)
{
    std::string row = heading;
    std::vector<std::string> reasons;
    for (const Typed_Number& p : columns) {
        row += delimiter;
        Question q;
        q.form = s.form;
        q.digits = s.digits;
        q.log_p = s.log_p;
        q.df = df;
        q.a = p;
        const Answer answer = Ask(q);
        if (answer.fault) {
            const std::string reason = Error_Text(*answer.fault);
            if (std::find(reasons.begin(), reasons.end(), reason) == reasons.end())
                reasons.push_back(reason);
        } else {
            row += Format_Label(answer.labels.front(), sep);
        }
    }
    Put(out, row + '\n');
    if (!reasons.empty()) {
        err << "df " << heading << ':';
        for (const std::string& reason : reasons)
            err << ' ' << reason;
        err << '\n' << std::flush;
    }
}

int Table(const Settings& s, const std::vector<DF_Item>& rows,
          const std::vector<std::string_view>& ps, bool csv, std::ostream& out, std::ostream& err)
{
    const std::string in_sep = Decimal_Separator();
    // Comma-separated values keep "." so that the comma only separates.
    const std::string sep = csv ? "." : in_sep;
    const char delimiter = csv ? ',' : '\t';

    std::vector<Typed_Number> columns;
    std::string header = "df";
    for (const std::string_view p : ps) {
        columns.push_back(*Read_Typed_P(p, s, in_sep));
        header += delimiter + Typed_Text(p, in_sep, sep);
    }
    Put(out, header + '\n');

    for (const DF_Item& item : rows) {
        if (item.Is_Real()) {
            Table_Row(s, *Read_Typed_DF(item.real, in_sep), Typed_Text(item.real, in_sep, sep),
                      columns, sep, delimiter, out, err);
            continue;
        }
        for (std::int64_t df = item.range.first; df <= item.range.last; ++df)
            Table_Row(s, Typed_From_Extended(static_cast<Extended>(df)), std::to_string(df),
                      columns, sep, delimiter, out, err);
    }
    return Answered;
}

// --digits N: a decimal from Min_Digits to Max_Digits.
std::optional<int> Read_Digits(const std::string& text)
{
    if (text.empty() || text.size() > 3 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int n = std::stoi(text);
    if (n < Min_Digits || n > Max_Digits)
        return std::nullopt;
    return n;
}

// The options, each with whether it takes a value (--df LIST).
struct Option_Spec {
    std::string_view name;
    bool takes_value;
};
constexpr Option_Spec Option_Specs[] = {
    {"batch", false},    {"lower", false},   {"upper-tail", false}, {"lower-tail", false},
    {"interval", false}, {"density", false}, {"two-sided", false},  {"table", false},
    {"df", true},        {"p", true},        {"csv", false},        {"digits", true},
    {"log", false},      {"log-p", false},   {"plot", true},        {"help", false},
    {"version", false}};

const Option_Spec* Find_Option(std::string_view name)
{
    for (const Option_Spec& o : Option_Specs)
        if (o.name == name)
            return &o;
    return nullptr;
}

// The length in bytes of the UTF-8 character at text[i] (1 for a byte that
// starts none), and the character.
std::size_t Character_At(std::string_view text, std::size_t i, char32_t& c)
{
    const unsigned char b = static_cast<unsigned char>(text[i]);
    const std::size_t n = b < 0x80           ? 1
                          : (b >> 5) == 0x6  ? 2
                          : (b >> 4) == 0xE  ? 3
                          : (b >> 3) == 0x1E ? 4
                                             : 0;
    if (n == 0 || i + n > text.size()) {
        c = 0xFFFD;
        return 1;
    }
    c = n == 1 ? b : b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        const unsigned char t = static_cast<unsigned char>(text[i + k]);
        if ((t & 0xC0) != 0x80) {
            c = 0xFFFD;
            return 1;
        }
        c = (c << 6) | (t & 0x3F);
    }
    return n;
}

// An option's name as written after one dash or two: one character (as
// UTF-16 counts them) after one dash, else two.
std::string Dashed(const std::string& name)
{
    std::size_t units = 0;
    for (std::size_t i = 0; i < name.size();) {
        char32_t c;
        i += Character_At(name, i, c);
        units += c >= 0x10000 ? 2 : 1;
    }
    return (units == 1 ? "-" : "--") + name;
}

// Whether text[i] starts a letter: of any script where the program's
// locale is a UTF-8 one (as the C library classifies them), else any
// character beyond ASCII.
bool Letter_At(std::string_view text, std::size_t i)
{
    char32_t c;
    Character_At(text, i, c);
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (c == 0xFFFD)
        return false;
    if (std::string_view(::nl_langinfo(CODESET)) == "UTF-8")
        return ::iswalpha(static_cast<wint_t>(c)) != 0;
    return true;
}

// A negative number is a value, not the short options "0", "." and "1":
// an argument that starts with "-" followed by neither a letter nor "-" is
// a value. Values go, with the other positional arguments and in their
// order, behind a "--"; an option's own value stays behind its option.
std::vector<std::string> Values_Behind_Options(const std::vector<std::string>& arguments)
{
    std::vector<std::string> front(arguments.begin(),
                                   arguments.begin() + (arguments.empty() ? 0 : 1));
    std::vector<std::string> values;
    bool option_value_next = false;
    bool only_values = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        const bool option = a.size() > 1 && a[0] == '-' && (a[1] == '-' || Letter_At(a, 1));
        if (option_value_next) {
            front.push_back(a);
            option_value_next = false;
        } else if (!only_values && a == "--") {
            only_values = true;
        } else if (!only_values && option) {
            front.push_back(a);
            if (a.find('=') == std::string::npos) {
                const Option_Spec* o = Find_Option(std::string_view(a).substr(a[1] == '-' ? 2 : 1));
                option_value_next = o != nullptr && o->takes_value;
            }
        } else {
            values.push_back(a);
        }
    }
    // An option still waiting for its value: the parser says so, unchanged.
    if (option_value_next)
        return arguments;
    front.push_back("--");
    front.insert(front.end(), values.begin(), values.end());
    return front;
}

// The command line read: the options found, the last value of each that
// takes one, the values, and what was wrong (the unknown options in their
// order; else the text of the first other mistake).
struct Parsed_Options {
    std::vector<std::string> found;
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<std::string> positional;
    std::vector<std::string> unknown;
    std::string error;
    bool failed = false;

    bool Is_Set(std::string_view name) const
    {
        return std::find(found.begin(), found.end(), name) != found.end();
    }
    std::string Value(std::string_view name) const
    {
        for (auto v = values.rbegin(); v != values.rend(); ++v)
            if (v->first == name)
                return v->second;
        return {};
    }
};

// Long options as --name, --name=value or --name value; after one dash a
// run of one-character options (-p LIST, -pLIST, -p=LIST); "--" alone ends
// the options; "-" alone is a value. Options may follow values.
class Option_Reader {
public:
    explicit Option_Reader(const std::vector<std::string>& arguments) : args_(arguments) {}

    Parsed_Options Read()
    {
        bool only_values = false;
        for (i_ = 1; i_ < args_.size(); ++i_) {
            const std::string& a = args_[i_];
            if (only_values || a.empty() || a[0] != '-' || a == "-") {
                r_.positional.push_back(a);
            } else if (a == "--") {
                only_values = true;
            } else if (a[1] == '-') {
                const std::size_t assign = a.find('=');
                const std::string name = a.substr(
                    2, assign == std::string::npos ? assign : assign - 2);
                if (!Found(name) || !Option_Value(name, a))
                    r_.failed = true;
            } else {
                Short_Options(a);
            }
        }
        return r_;
    }

private:
    bool Found(const std::string& name)
    {
        if (Find_Option(name) == nullptr) {
            r_.unknown.push_back(name);
            return false;
        }
        r_.found.push_back(name);
        return true;
    }

    // The value of the option name found in argument a: after "=" in a,
    // else the next argument. One that takes none must have no "=".
    bool Option_Value(const std::string& name, const std::string& a)
    {
        const Option_Spec* o = Find_Option(name);
        if (o == nullptr)
            return true;
        const std::size_t assign = a.find('=');
        if (!o->takes_value) {
            if (assign == std::string::npos)
                return true;
            r_.error = "Unexpected value after '" + a.substr(0, assign) + "'.";
            return false;
        }
        if (assign != std::string::npos) {
            r_.values.emplace_back(name, a.substr(assign + 1));
        } else if (i_ + 1 < args_.size()) {
            r_.values.emplace_back(name, args_[++i_]);
        } else {
            r_.error = "Missing value after '" + a + "'.";
            return false;
        }
        return true;
    }

    void Short_Options(const std::string& a)
    {
        std::string name;
        for (std::size_t at = 1; at < a.size();) {
            char32_t c;
            const std::size_t length = Character_At(a, at, c);
            name = a.substr(at, length);
            at += length;
            if (!Found(name)) {
                r_.failed = true;
                continue;
            }
            if (Find_Option(name)->takes_value) {
                // The rest of the argument, after "=" if it starts with one.
                if (at < a.size()) {
                    r_.values.emplace_back(name, a.substr(at + (a[at] == '=' ? 1 : 0)));
                    return;
                }
                break;
            }
            if (at < a.size() && a[at] == '=')
                break;
        }
        if (!Option_Value(name, a))
            r_.failed = true;
    }

    const std::vector<std::string>& args_;
    std::size_t i_ = 1;
    Parsed_Options r_;
};

int Dispatch(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
             std::ostream& err, const Plot_Writer& plot)
{
    const std::vector<std::string> reordered = Values_Behind_Options(arguments);
    const Parsed_Options parser = Option_Reader(reordered).Read();
    if (parser.failed) {
        if (!parser.unknown.empty())
            return Usage_Error(err, "不明なオプションです: " + Dashed(parser.unknown.front()));
        return Usage_Error(err, "オプションの使い方が不適切です: " + parser.error);
    }

    if (parser.Is_Set("help")) {
        Put(out, std::string(Usage_Text) + Help_Text);
        return Answered;
    }
    if (parser.Is_Set("version")) {
        Put(out, "chisquare " CHISQUARE_VERSION "\n");
        return Answered;
    }

    const bool batch = parser.Is_Set("batch");
    const bool table = parser.Is_Set("table");
    const bool plotting = parser.Is_Set("plot");
    const int forms = int(parser.Is_Set("lower")) + int(parser.Is_Set("upper-tail")) +
                      int(parser.Is_Set("lower-tail")) + int(parser.Is_Set("interval")) +
                      int(parser.Is_Set("density")) + int(parser.Is_Set("two-sided"));
    if (batch && table)
        return Usage_Error(err, "--batch と --table は一緒に使えません");
    if (forms > 1)
        return Usage_Error(err,
                           "--lower、--upper-tail、--lower-tail、--interval、--density、"
                           "--two-sided はどれか一つだけ指定できます");
    if (table && forms > int(parser.Is_Set("lower")))
        return Usage_Error(err, "--table と使える形式は --lower だけです");
    if (!table && (parser.Is_Set("df") || parser.Is_Set("p") || parser.Is_Set("csv")))
        return Usage_Error(err, "--df、--p、--csv は --table と使います");
    if (plotting && (batch || table))
        return Usage_Error(err, "--plot は一つの答えを求めるときに使います");
    if (plotting && (parser.Is_Set("interval") || parser.Is_Set("density")))
        return Usage_Error(err, "--plot は --interval と --density には使えません");
    if (plotting && !plot)
        return Usage_Error(err, "--plot はこのプログラムでは使えません");

    Settings s;
    if (parser.Is_Set("lower"))
        s.form = Form::Lower_Quantile;
    else if (parser.Is_Set("upper-tail"))
        s.form = Form::Upper_Tail;
    else if (parser.Is_Set("lower-tail"))
        s.form = Form::Lower_Tail;
    else if (parser.Is_Set("interval"))
        s.form = Form::Interval;
    else if (parser.Is_Set("density"))
        s.form = Form::Density;
    else if (parser.Is_Set("two-sided"))
        s.form = Form::Two_Sided;
    s.log_result = parser.Is_Set("log");
    s.log_p = parser.Is_Set("log-p");
    const bool quantile = s.form == Form::Upper_Quantile || s.form == Form::Lower_Quantile;
    if (s.log_result && (quantile || s.form == Form::Two_Sided))
        return Usage_Error(err,
                           "--log は --upper-tail、--lower-tail、--interval、--density と使います");
    if (s.log_p && !quantile)
        return Usage_Error(err, "--log-p は限界値の形式 (P DF、--lower、--table) と使います");

    const std::vector<std::string>& values = parser.positional;
    const std::size_t wanted = batch || table ? 0 : Inputs(s.form) + 1;
    if (values.size() != wanted)
        return Usage_Error(err, "引数の数が違います");

    if (parser.Is_Set("digits")) {
        const std::optional<int> digits = Read_Digits(parser.Value("digits"));
        if (!digits)
            return Option_Fault(err, "--digits");
        s.digits = *digits;
    }

    if (batch)
        return Batch(s, in, out);
    if (table) {
        const std::string sep = Decimal_Separator();
        std::vector<DF_Item> dfs;
        for (const DF_Range& r : Default_Table_DF)
            dfs.push_back({r, {}, static_cast<Extended>(r.first)});
        const std::string df_text = parser.Value("df");
        if (parser.Is_Set("df")) {
            const std::optional<std::vector<DF_Item>> read = Read_Real_DF_List(df_text, sep);
            if (!read)
                return Option_Fault(err, "--df");
            dfs = *read;
        }
        std::vector<std::string_view> ps(std::begin(Default_Table_P), std::end(Default_Table_P));
        const std::string p_text = parser.Value("p");
        if (parser.Is_Set("p")) {
            ps = Split_P_List(p_text, sep);
            const bool refused = std::any_of(
                ps.begin(), ps.end(), [&](std::string_view p) { return !Read_Typed_P(p, s, sep); });
            if (ps.empty() || refused)
                return Option_Fault(err, "--p");
        }
        return Table(s, dfs, ps, parser.Is_Set("csv"), out, err);
    }
    std::optional<std::string> plot_file;
    if (plotting)
        plot_file = parser.Value("plot");
    return One_Value(s, std::vector<std::string_view>(values.begin(), values.end()), plot_file,
                     plot, out, err);
}

}  // namespace

int Run_Command_Line(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                     std::ostream& err, const Plot_Writer& plot)
{
    try {
        return Dispatch(arguments, in, out, err, plot);
    } catch (const Stream_Failed& e) {
        err << "chisquare: " << e.what() << '\n' << std::flush;
        return Calculation_Failed;
    }
}

bool Wants_Plot(const std::vector<std::string>& arguments)
{
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--")
            break;
        if (a == "--plot" || a.starts_with("--plot="))
            return true;
    }
    return false;
}
