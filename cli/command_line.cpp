#include "command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QLocale>
#include <QStringList>

#include "chi_square.h"
#include "cli_input.h"
#include "convert.h"
#include "critical_value.h"
#include "input_stage.h"
#include "messages.h"
#include "upper_tail.h"

namespace {

enum Exit_Status { Answered = 0, Calculation_Failed = 1, Refused = 2 };

const char* const Usage_Text =
    "使い方: chisquare                    ウィンドウを開きます\n"
    "        chisquare P DF               限界値を書きます\n"
    "        chisquare --upper-tail X DF  上側確率 P(X > x) を書きます\n"
    "        chisquare --batch            標準入力の各行「P DF」の限界値を書きます\n"
    "        chisquare --table [--df LIST] [--p LIST] [--csv]\n"
    "                                     限界値の表を書きます\n"
    "        chisquare --help | --version\n";

const char* const Help_Text =
    "\n"
    "カイ二乗分布の限界値、つまり自由度 DF で上側確率 P(X > x) = P となる x を\n"
    "有効数字 9 桁で計算します。引数がなければウィンドウを開き、引数があれば\n"
    "ウィンドウを開かずに答えを標準出力に書きます。\n"
    "\n"
    "  P DF               上側確率 P (0 < P < 1) と自由度 DF (1 以上の整数。\n"
    "                     $A や 0xA のような 16 進数も可) の限界値を書きます。\n"
    "                     ウィンドウの「限界値 = 」の後と同じ数です。\n"
    "  --upper-tail X DF  統計量 X = x (x >= 0) の上側確率 P(X > x) を書きます。\n"
    "  --batch            標準入力を終わりまで 1 行ずつ読みます。各行は P と DF を\n"
    "                     空白かタブで区切ったもので、1 行ごとに限界値か、ウィンドウが\n"
    "                     示すのと同じ文 (「設定された値が不適切です」、\n"
    "                     「Floating point overflow.」など) を 1 行書きます。\n"
    "                     答えは計算するたびに書き出します。空行と # で始まる行は\n"
    "                     そのまま写します。\n"
    "  --table            限界値の表をタブ区切りで書きます。1 行目は df と上側確率、\n"
    "                     2 行目からは自由度ごとに 1 行で、計算した行から書き出します。\n"
    "                     計算できない欄は空にし、その理由を自由度ごとに 1 回、\n"
    "                     標準エラーに書きます。\n"
    "  --df LIST          表の自由度。数と範囲 a-b を , ; 空白のどれかで区切ります。\n"
    "                     既定は 1-30,40,50,60,70,80,90,100。\n"
    "  --p LIST           表の上側確率。; か空白で区切ります。小数点が , でない\n"
    "                     ロケールでは , でも区切れます。\n"
    "                     既定は 0.995,0.99,0.975,0.95,0.9,0.1,0.05,0.025,0.01,0.005。\n"
    "  --csv              表をカンマ区切りで書きます。数の小数点はロケールによらず . です。\n"
    "  --help             この説明を書きます。\n"
    "  --version          版を書きます。\n"
    "\n"
    "数の小数点はロケール (LC_ALL、LC_NUMERIC、LANG の順に最初に設定されたもの) に\n"
    "従います。LANG=de_DE.UTF-8 なら 0,05 と書き、答えも 3,84145882 となります。\n"
    "負の数も引数として読みます (chisquare -0.1 5 は不適切な入力です)。\n"
    "\n"
    "終了状態:\n"
    "  0  答えを書いた。--batch と --table は、計算できない行や欄があっても 0\n"
    "  1  計算のエラー (その文を標準エラーに書きます)、ウィンドウを開けない、\n"
    "     または標準出力に書けない・--batch の入力を読めない (理由を書きます)\n"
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

// A text the window refuses: its message, and the status of refused input.
int Input_Fault(std::ostream& err)
{
    err << Input_Fault_Text << '\n' << std::flush;
    return Refused;
}

// A refused option's value: the option named before the message.
int Option_Fault(std::ostream& err, const char* option)
{
    err << "chisquare: " << option << ": " << Input_Fault_Text << '\n' << std::flush;
    return Refused;
}

// The value, or the text of the calculation's error and its status.
template <class Compute>
int Write_Value(const Compute& compute, const std::string& sep, std::ostream& out,
                std::ostream& err)
{
    std::string value;
    try {
        value = Format_General(compute(), sep);
    } catch (const std::exception& e) {
        err << Error_Text(e) << '\n' << std::flush;
        return Calculation_Failed;
    }
    Put(out, value + '\n');
    return Answered;
}

int Critical_Value(const std::string& p_text, const std::string& df_text, std::ostream& out,
                   std::ostream& err)
{
    const std::string sep = Decimal_Separator();
    const auto input = Read_Input(p_text, df_text, sep);
    if (!input)
        return Input_Fault(err);
    return Write_Value([&] { return Chi_Critical_Value(input->p); }, sep, out, err);
}

int Upper_Tail(const std::string& x_text, const std::string& df_text, std::ostream& out,
               std::ostream& err)
{
    const std::string sep = Decimal_Separator();
    const auto input = Read_Statistic(x_text, df_text, sep);
    if (!input)
        return Input_Fault(err);
    return Write_Value([&] { return Upper_Tail_Probability(input->x); }, sep, out, err);
}

// The answer the window gives for one line "P DF": the value, the input
// message, or the error report's text. A line of one field or of three
// cannot be typed into the two boxes as such, so it is refused input.
std::string Batch_Answer(std::string_view line, const std::string& sep)
{
    const std::vector<std::string_view> fields = Split_Fields(line);
    if (fields.size() != 2)
        return Input_Fault_Text;
    const auto input = Read_Input(fields[0], fields[1], sep);
    if (!input)
        return Input_Fault_Text;
    try {
        return Format_General(Chi_Critical_Value(input->p), sep);
    } catch (const std::exception& e) {
        return Error_Text(e);
    }
}

int Batch(std::istream& in, std::ostream& out)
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
            Put(out, Batch_Answer(line, sep) + '\n');
    }
    // The end of the input, or a read that failed: standard input shares
    // its error flag with the C stream beneath it.
    if (in.bad() || (&in == &std::cin && std::ferror(stdin)))
        throw Stream_Failed();
    return Answered;
}

int Table(const std::optional<std::vector<DF_Range>>& dfs,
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
                Chi_DF = static_cast<std::int32_t>(df);
                try {
                    row += Format_General(Chi_Critical_Value(p), sep);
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

int Dispatch(const QStringList& arguments, std::istream& in, std::ostream& out, std::ostream& err)
{
    const QCommandLineOption batch(QStringLiteral("batch"));
    const QCommandLineOption upper_tail(QStringLiteral("upper-tail"));
    const QCommandLineOption table(QStringLiteral("table"));
    const QCommandLineOption df_list(QStringLiteral("df"), QString(), QStringLiteral("LIST"));
    const QCommandLineOption p_list(QStringLiteral("p"), QString(), QStringLiteral("LIST"));
    const QCommandLineOption csv(QStringLiteral("csv"));
    const QCommandLineOption help(QStringLiteral("help"));
    const QCommandLineOption version(QStringLiteral("version"));
    const QList<QCommandLineOption> options{batch,  upper_tail, table, df_list,
                                            p_list, csv,        help,  version};

    QCommandLineParser parser;
    parser.addOptions(options);
    if (!parser.parse(Values_Behind_Options(arguments, options))) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            const QString& name = unknown.first();
            const QString dashes = name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--");
            return Usage_Error(err, "不明なオプションです: " + (dashes + name).toStdString());
        }
        return Usage_Error(err,
                           "オプションの使い方が不適切です: " + parser.errorText().toStdString());
    }

    if (parser.isSet(help)) {
        Put(out, std::string(Usage_Text) + Help_Text);
        return Answered;
    }
    if (parser.isSet(version)) {
        Put(out, "chisquare " CHISQUARE_VERSION "\n");
        return Answered;
    }

    const int modes = int(parser.isSet(batch)) + int(parser.isSet(upper_tail)) +
                      int(parser.isSet(table));
    if (modes > 1)
        return Usage_Error(err, "--batch、--upper-tail、--table はどれか一つだけ指定できます");
    if (!parser.isSet(table) &&
        (parser.isSet(df_list) || parser.isSet(p_list) || parser.isSet(csv)))
        return Usage_Error(err, "--df、--p、--csv は --table と使います");

    const QStringList values = parser.positionalArguments();
    const qsizetype wanted = parser.isSet(batch) || parser.isSet(table) ? 0 : 2;
    if (values.size() != wanted)
        return Usage_Error(err, "引数の数が違います");

    if (parser.isSet(batch))
        return Batch(in, out);
    if (parser.isSet(table)) {
        std::optional<std::vector<DF_Range>> dfs;
        std::optional<std::vector<Extended>> ps;
        if (parser.isSet(df_list) && !(dfs = Read_DF_List(parser.value(df_list).toStdString())))
            return Option_Fault(err, "--df");
        if (parser.isSet(p_list) &&
            !(ps = Read_P_List(parser.value(p_list).toStdString(), Decimal_Separator())))
            return Option_Fault(err, "--p");
        return Table(dfs, ps, parser.isSet(csv), out, err);
    }
    if (parser.isSet(upper_tail))
        return Upper_Tail(values.at(0).toStdString(), values.at(1).toStdString(), out, err);
    return Critical_Value(values.at(0).toStdString(), values.at(1).toStdString(), out, err);
}

}  // namespace

int Run_Command_Line(const QStringList& arguments, std::istream& in, std::ostream& out,
                     std::ostream& err)
{
    try {
        return Dispatch(arguments, in, out, err);
    } catch (const Stream_Failed& e) {
        err << "chisquare: " << e.what() << '\n' << std::flush;
        return Calculation_Failed;
    }
}
