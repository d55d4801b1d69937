#include "command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <istream>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QLocale>
#include <QStringList>

#include "convert.h"
#include "engine.h"
#include "messages.h"
#include "number_input.h"
#include "test_commands.h"

namespace {

enum Exit_Status { Answered = 0, Calculation_Failed = 1, Refused = 2 };

const char* const Usage_Text =
    "使い方: chisquare                       ウィンドウを開きます\n"
    "        chisquare --distribution        分布と表のウィンドウを開きます\n"
    "        chisquare P DF                  上側確率 P の限界値を書きます\n"
    "        chisquare --lower P DF          下側確率 P の限界値を書きます\n"
    "        chisquare --upper-tail X DF     上側確率 P(X > x) を書きます\n"
    "        chisquare --lower-tail X DF     下側確率 P(X <= x) を書きます\n"
    "        chisquare --two-sided ALPHA DF  両側 ALPHA の二つの限界値を書きます\n"
    "        chisquare --batch [形式]        標準入力の各行に答えます\n"
    "        chisquare --table [--lower] [--df LIST] [--p LIST] [--csv]\n"
    "                                        限界値の表を書きます\n"
    "        chisquare --plot FILE [形式] A DF  答えを書き、その図を FILE に描きます\n"
    "        chisquare --help | --version\n";

const char* const Help_Text =
    "\n"
    "カイ二乗分布の限界値と確率を有効数字 9 桁で計算します。どの答えも正確な値を\n"
    "9 桁に正しく丸めたものです。引数がなければ計算機のウィンドウを開き、引数が\n"
    "あればウィンドウを開かずに答えを標準出力に書きます。\n"
    "\n"
    "  P DF                 上側確率 P (0 < P < 1) と自由度 DF (1 以上の整数。\n"
    "                       $A や 0xA のような 16 進数も可) の限界値、つまり\n"
    "                       P(X > x) = P となる x を書きます。\n"
    "  --lower P DF         下側確率 P の限界値、つまり P(X <= x) = P となる x。\n"
    "  --upper-tail X DF    統計量 X = x (x >= 0) の上側確率 P(X > x) (p 値)。\n"
    "  --lower-tail X DF    下側確率 P(X <= x) (分布関数の値)。\n"
    "  --two-sided ALPHA DF 両側 ALPHA の下側と上側の限界値 (両すそに ALPHA/2 ずつ)\n"
    "                       をタブで区切って 1 行に書きます。\n"
    "  --batch              標準入力を終わりまで 1 行ずつ読みます。各行は二つの数を\n"
    "                       空白かタブで区切ったもので、--lower、--upper-tail、\n"
    "                       --lower-tail、--two-sided のどれかと使えばその形式で、\n"
    "                       なければ「P DF」として答えます。1 行ごとに答えか、\n"
    "                       その理由 (「設定された値が不適切です」など) を書きます。\n"
    "                       答えは計算するたびに書き出します。空行と # で始まる行は\n"
    "                       そのまま写します。\n"
    "  --table              限界値の表をタブ区切りで書きます。1 行目は df と確率、\n"
    "                       2 行目からは自由度ごとに 1 行です。--lower と使えば\n"
    "                       下側確率の限界値です。計算できない欄は空にし、その理由を\n"
    "                       自由度ごとに 1 回、標準エラーに書きます。\n"
    "  --df LIST            表の自由度。数と範囲 a-b を , ; 空白のどれかで区切ります。\n"
    "                       既定は 1-30,40,50,60,70,80,90,100。\n"
    "  --p LIST             表の確率。; か空白で区切ります。小数点が , でない\n"
    "                       ロケールでは , でも区切れます。\n"
    "                       既定は 0.995,0.99,0.975,0.95,0.9,0.1,0.05,0.025,0.01,0.005。\n"
    "  --csv                表をカンマ区切りで書きます。数の小数点はロケールによらず . です。\n"
    "  --plot FILE          一つの値を求める形式と使い、答えを書くとともに、密度と\n"
    "                       その範囲を塗った図を FILE に描きます。形式は拡張子\n"
    "                       (.svg か .png) で決まります。ディスプレイは要りません。\n"
    "  --distribution       確率と限界値、密度の図、限界値の表のウィンドウを開きます。\n"
    "  --help               この説明を書きます。\n"
    "  --version            版を書きます。\n"
    "\n"
    "自由度は 1 から 2147483647 まで、確率は拡張精度の最小の正規化数\n"
    "(約 3.4E-4932) から 1 未満まで計算します。答えが拡張精度の範囲の外に出るときだけ\n"
    "エラーになります。計算機のウィンドウは自身の計算で限界値を求めるため、自由度が\n"
    "大きいと「Floating point overflow.」となり、1 - p が 1 に丸められる p (約 5.4E-20\n"
    "以下) は受け付けません。両方が答えるところでは答えは同じです。\n"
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
    "     --df と --p の誤りはそのオプション名も書きます)、または引数の誤り\n";

// The table's rows and columns when --df and --p do not choose others.
const std::vector<DF_Range> Default_Table_DF = {{1, 30},  {40, 40}, {50, 50}, {60, 60},
                                                {70, 70}, {80, 80}, {90, 90}, {100, 100}};
const std::vector<Extended> Default_Table_P = {0.995L, 0.99L, 0.975L, 0.95L, 0.9L,
                                               0.1L,   0.05L, 0.025L, 0.01L, 0.005L};

// The window's decimal separator, from the same default QLocale.
std::string Decimal_Separator() { return QLocale().decimalPoint().toStdString(); }

// What the window shows for an error of the calculation.
std::string Error_Text(const std::exception& e) { return Error_Report_Text(e.what()); }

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

// The questions of two numbers, a first one and df.
enum class Form { Upper_Value, Lower_Value, Upper_Tail, Lower_Tail, Two_Sided };

// An answer's text or the reason there is none, its status, and the region
// it describes.
struct Outcome {
    int status;
    std::string text;
    Plot_Request region;
};

// The first number is read and checked before df, as the window reads p
// before df. A two-sided alpha must leave alpha/2 a probability too.
Outcome Answer(Form form, std::string_view first_text, std::string_view df_text,
               const std::string& sep)
{
    const bool probability = form == Form::Upper_Value || form == Form::Lower_Value ||
                             form == Form::Two_Sided;
    std::optional<Extended> first = probability ? Read_Probability(first_text, sep)
                                                : Read_Statistic(first_text, sep);
    if (first && form == Form::Two_Sided && !(*first / 2 >= std::numeric_limits<Extended>::min()))
        first.reset();
    if (!first)
        return {Refused, Input_Fault_Text, {}};
    const std::optional<std::int32_t> df = Read_Degrees(df_text);
    if (!df)
        return {Refused, Input_Fault_Text, {}};

    using Region = Plot_Request::Region;
    const Extended a = *first;
    try {
        switch (form) {
        case Form::Upper_Value: {
            const Extended x = Chi2_Upper_Quantile(a, *df);
            return {Answered, Format_General(x, sep), {Region::Upper, *df, x, 0}};
        }
        case Form::Lower_Value: {
            const Extended x = Chi2_Lower_Quantile(a, *df);
            return {Answered, Format_General(x, sep), {Region::Lower, *df, x, 0}};
        }
        case Form::Upper_Tail:
            return {Answered,
                    Format_General(Chi2_Upper_Probability(a, *df), sep),
                    {Region::Upper, *df, a, 0}};
        case Form::Lower_Tail:
            return {Answered,
                    Format_General(Chi2_Lower_Probability(a, *df), sep),
                    {Region::Lower, *df, a, 0}};
        case Form::Two_Sided: {
            const Extended lo = Chi2_Lower_Quantile(a / 2, *df);
            const Extended hi = Chi2_Upper_Quantile(a / 2, *df);
            return {Answered,
                    Format_General(lo, sep) + '\t' + Format_General(hi, sep),
                    {Region::Two_Sided, *df, lo, hi}};
        }
        }
    } catch (const std::exception& e) {
        return {Calculation_Failed, Error_Text(e), {}};
    }
    return {Calculation_Failed, "", {}};
}

int One_Value(Form form, const std::string& first, const std::string& df,
              const std::optional<std::string>& plot_file, const Plot_Writer& plot,
              std::ostream& out, std::ostream& err)
{
    // A picture that could not be written is known before anything is
    // computed or written.
    if (plot_file) {
        const std::string reason = plot.check(*plot_file);
        if (!reason.empty()) {
            err << "chisquare: " << reason << '\n' << std::flush;
            return Calculation_Failed;
        }
    }
    const Outcome outcome = Answer(form, first, df, Decimal_Separator());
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

// The answer for one line of two fields. A line of one field or of three
// cannot be typed into two boxes as such, so it is refused input.
std::string Batch_Answer(Form form, std::string_view line, const std::string& sep)
{
    const std::vector<std::string_view> fields = Split_Fields(line);
    if (fields.size() != 2)
        return Input_Fault_Text;
    return Answer(form, fields[0], fields[1], sep).text;
}

int Batch(Form form, std::istream& in, std::ostream& out)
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
        if (Is_Blank(line) || line.front() == '#')
            Put(out, line + '\n');
        else
            Put(out, Batch_Answer(form, line, sep) + '\n');
    }
    // The end of the input, or a read that failed: standard input shares
    // its error flag with the C stream beneath it.
    if (in.bad() || (&in == &std::cin && std::ferror(stdin)))
        throw Stream_Failed();
    return Answered;
}

int Table(bool lower, const std::optional<std::vector<DF_Range>>& dfs,
          const std::optional<std::vector<Extended>>& ps, bool csv, std::ostream& out,
          std::ostream& err)
{
    // Comma-separated values keep "." so that the comma only separates.
    const std::string sep = csv ? "." : Decimal_Separator();
    const char delimiter = csv ? ',' : '\t';
    const std::vector<DF_Range>& rows = dfs ? *dfs : Default_Table_DF;
    const std::vector<Extended>& columns = ps ? *ps : Default_Table_P;

    std::string header = "df";
    for (const Extended p : columns)
        header += delimiter + Format_General(p, sep);
    Put(out, header + '\n');

    for (const DF_Range& range : rows) {
        for (std::int64_t df = range.first; df <= range.last; ++df) {
            std::string row = std::to_string(df);
            std::vector<std::string> reasons;
            for (const Extended p : columns) {
                row += delimiter;
                try {
                    const auto n = static_cast<std::int32_t>(df);
                    row += Format_General(
                        lower ? Chi2_Lower_Quantile(p, n) : Chi2_Upper_Quantile(p, n), sep);
                } catch (const std::exception& e) {
                    const std::string reason = Error_Text(e);
                    if (std::find(reasons.begin(), reasons.end(), reason) == reasons.end())
                        reasons.push_back(reason);
                }
            }
            Put(out, row + '\n');
            if (!reasons.empty()) {
                err << "df " << df << ':';
                for (const std::string& reason : reasons)
                    err << ' ' << reason;
                err << '\n' << std::flush;
            }
        }
    }
    return Answered;
}

// QCommandLineParser reads "-0.1" as the short options "0", "." and "1".
// An argument that starts with "-" followed by neither a letter nor "-" is a
// value: it goes, with the other positional arguments and in their order,
// behind a "--"; an option's own value stays behind its option.
QStringList Values_Behind_Options(const QStringList& arguments,
                                  const QList<QCommandLineOption>& options)
{
    const auto takes_value = [&options](const QString& name) {
        for (const QCommandLineOption& option : options)
            if (option.names().contains(name))
                return !option.valueName().isEmpty();
        return false;
    };
    QStringList front{arguments.value(0)};
    QStringList values;
    bool option_value_next = false;
    bool only_values = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        const bool option = a.size() > 1 && a.at(0) == u'-' &&
                            (a.at(1).isLetter() || a.at(1) == u'-');
        if (option_value_next) {
            front << a;
            option_value_next = false;
        } else if (!only_values && a == QLatin1String("--")) {
            only_values = true;
        } else if (!only_values && option) {
            front << a;
            if (!a.contains(u'='))
                option_value_next = takes_value(a.mid(a.at(1) == u'-' ? 2 : 1));
        } else {
            values << a;
        }
    }
    // An option still waiting for its value: the parser says so, unchanged.
    if (option_value_next)
        return arguments;
    return front << QStringLiteral("--") << values;
}

// The options, named once for the parser and for the checks.
struct Options {
    QCommandLineOption batch{QStringLiteral("batch")};
    QCommandLineOption lower{QStringLiteral("lower")};
    QCommandLineOption upper_tail{QStringLiteral("upper-tail")};
    QCommandLineOption lower_tail{QStringLiteral("lower-tail")};
    QCommandLineOption two_sided{QStringLiteral("two-sided")};
    QCommandLineOption table{QStringLiteral("table")};
    QCommandLineOption df_list{QStringLiteral("df"), QString(), QStringLiteral("LIST")};
    QCommandLineOption p_list{QStringLiteral("p"), QString(), QStringLiteral("LIST")};
    QCommandLineOption csv{QStringLiteral("csv")};
    QCommandLineOption plot{QStringLiteral("plot"), QString(), QStringLiteral("FILE")};
    QCommandLineOption help{QStringLiteral("help")};
    QCommandLineOption version{QStringLiteral("version")};

    QList<QCommandLineOption> all() const
    {
        return {batch,   lower,  upper_tail, lower_tail, two_sided, table,
                df_list, p_list, csv,        plot,       help,      version};
    }
};

int Dispatch(const QStringList& arguments, std::istream& in, std::ostream& out, std::ostream& err,
             const Plot_Writer& plot)
{
    const Options o;
    QCommandLineParser parser;
    parser.addOptions(o.all());
    if (!parser.parse(Values_Behind_Options(arguments, o.all()))) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            const QString& name = unknown.first();
            const QString dashes = name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--");
            return Usage_Error(err, "不明なオプションです: " + (dashes + name).toStdString());
        }
        return Usage_Error(err,
                           "オプションの使い方が不適切です: " + parser.errorText().toStdString());
    }

    if (parser.isSet(o.help)) {
        Put(out, std::string(Usage_Text) + Help_Text);
        return Answered;
    }
    if (parser.isSet(o.version)) {
        Put(out, "chisquare " CHISQUARE_VERSION "\n");
        return Answered;
    }

    const bool batch = parser.isSet(o.batch);
    const bool table = parser.isSet(o.table);
    const bool plotting = parser.isSet(o.plot);
    const int forms = int(parser.isSet(o.lower)) + int(parser.isSet(o.upper_tail)) +
                      int(parser.isSet(o.lower_tail)) + int(parser.isSet(o.two_sided));
    if (batch && table)
        return Usage_Error(err, "--batch と --table は一緒に使えません");
    if (forms > 1)
        return Usage_Error(
            err, "--lower、--upper-tail、--lower-tail、--two-sided はどれか一つだけ指定できます");
    if (table && forms > int(parser.isSet(o.lower)))
        return Usage_Error(err, "--table と使える形式は --lower だけです");
    if (!table && (parser.isSet(o.df_list) || parser.isSet(o.p_list) || parser.isSet(o.csv)))
        return Usage_Error(err, "--df、--p、--csv は --table と使います");
    if (plotting && (batch || table))
        return Usage_Error(err, "--plot は一つの答えを求めるときに使います");
    if (plotting && !plot)
        return Usage_Error(err, "--plot はこのプログラムでは使えません");

    const QStringList values = parser.positionalArguments();
    const qsizetype wanted = batch || table ? 0 : 2;
    if (values.size() != wanted)
        return Usage_Error(err, "引数の数が違います");

    Form form = Form::Upper_Value;
    if (parser.isSet(o.lower))
        form = Form::Lower_Value;
    else if (parser.isSet(o.upper_tail))
        form = Form::Upper_Tail;
    else if (parser.isSet(o.lower_tail))
        form = Form::Lower_Tail;
    else if (parser.isSet(o.two_sided))
        form = Form::Two_Sided;

    if (batch)
        return Batch(form, in, out);
    if (table) {
        std::optional<std::vector<DF_Range>> dfs;
        std::optional<std::vector<Extended>> ps;
        if (parser.isSet(o.df_list) && !(dfs = Read_DF_List(parser.value(o.df_list).toStdString())))
            return Option_Fault(err, "--df");
        if (parser.isSet(o.p_list) &&
            !(ps = Read_P_List(parser.value(o.p_list).toStdString(), Decimal_Separator())))
            return Option_Fault(err, "--p");
        return Table(form == Form::Lower_Value, dfs, ps, parser.isSet(o.csv), out, err);
    }
    std::optional<std::string> plot_file;
    if (plotting)
        plot_file = parser.value(o.plot).toStdString();
    return One_Value(form, values.at(0).toStdString(), values.at(1).toStdString(), plot_file, plot,
                     out, err);
}

}  // namespace

int Run_Command_Line(const QStringList& arguments, std::istream& in, std::ostream& out,
                     std::ostream& err, const Plot_Writer& plot)
{
    if (const std::optional<int> status = Run_Test_Command(arguments, in, out, err))
        return *status;
    try {
        return Dispatch(arguments, in, out, err, plot);
    } catch (const Stream_Failed& e) {
        err << "chisquare: " << e.what() << '\n' << std::flush;
        return Calculation_Failed;
    }
}

bool Wants_Plot(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--"))
            break;
        if (a == QLatin1String("--plot") || a.startsWith(QLatin1String("--plot=")))
            return true;
    }
    return false;
}
