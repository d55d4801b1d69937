/*
 * Runs the statistical tests from counts as commands: independence of a count table (--test),
 * goodness of fit (--gof) and the variance test (--variance). Run_Test_Command first checks that
 * the arguments ask for one of these. Parse turns the arguments into flags, option values and
 * plain values, and Run refuses wrong combinations, reads --digits and --alpha, then reads the
 * table or the data from FILE or standard input and builds one report. The report goes to standard
 * output only once it is complete. Refused input gives status 2 and a failed calculation or stream
 * gives 1.
 */
#include "test_commands.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <istream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "stat_tests.h"

namespace {

enum Exit_Status { Answered = 0, Calculation_Failed = 1, Refused = 2 };

// A file or standard output that failed: the system's reason.
struct Stream_Failure {
    std::string reason;
};

// errno can still be 0 when a stream failed without a system error; EIO is reported then, so the
// reason never reads as success.
std::string System_Reason() { return std::strerror(errno != 0 ? errno : EIO); }

void Put(std::ostream& out, const std::string& text)
{
    // Cleared so that an errno left over from earlier work is not taken as the reason for this
    // write.
    errno = 0;
    // The flush makes a failed write show up here, as a Stream_Failure, which Run_Test_Command
    // turns into status 1.
    out << text << std::flush;
    if (!out)
        throw Stream_Failure{System_Reason()};
}

std::string Read_All(std::istream& in, const std::string& name)
{
    errno = 0;
    // Reads to the end of the stream, byte for byte. Only badbit counts as a failure, so an empty
    // input gives "".
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        throw Stream_Failure{name + ": " + System_Reason()};
    return text;
}

// FILE, or standard input for none or "-".
std::string Read_Input(const std::string& path, std::istream& in)
{
    if (path.empty() || path == "-") {
        std::string text = Read_All(in, "標準入力");
        // For std::cin the error indicator of the C stdin is checked as well, so a read error
        // recorded only there is not lost.
        if (&in == &std::cin && std::ferror(stdin))
            throw Stream_Failure{"標準入力: " + System_Reason()};
        return text;
    }
    errno = 0;
    // Binary mode hands the bytes to the table parser unchanged.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw Stream_Failure{path + ": " + System_Reason()};
    return Read_All(file, path);
}

// A wrong command line. Run_Test_Command catches it, adds the usage text and returns Refused.
struct Usage_Fault {
    std::string message;
};

// The arguments of these forms. Options take their values as the next
// argument or after "="; anything else is a value, "-0.5" included.
struct Parsed {
    bool test = false, gof = false, variance = false;
    bool yates = false, fisher = false, json = false;
    std::optional<std::string> expected, estimated, alpha, digits, data;
    std::vector<std::string> values;
};

// arguments[0], the program's path, is skipped. An option is "--" followed by at least one
// character. A bare "--" makes every later argument a value, even "--x". "-", "-0.5" and "-x" are
// always values. A repeated option keeps its last value.
Parsed Parse(const std::vector<std::string>& arguments)
{
    Parsed p;
    bool only_values = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        const bool option = a.size() > 2 && a.starts_with("--");
        if (only_values || !option) {
            if (!only_values && a == "--") {
                only_values = true;
                continue;
            }
            p.values.push_back(a);
            continue;
        }
        const std::size_t eq = a.find('=');
        // For "--alpha=0.01", eq is 7 and substr(2, 5) gives "alpha"; without "=", substr(2, npos)
        // takes the rest of the argument.
        const std::string name = a.substr(2, eq == std::string::npos ? eq : eq - 2);
        const auto value = [&]() -> std::string {
            if (eq != std::string::npos)
                return a.substr(eq + 1);
            // Without "=", the next argument is the value even when it starts with "--": "--alpha
            // --json" sets alpha to "--json", and i moves past it.
            if (i + 1 >= arguments.size())
                throw Usage_Fault{"--" + name + " には値が要ります"};
            return arguments[++i];
        };
        const auto flag = [&](bool& f) {
            // A flag given "=value", such as "--json=1", is a usage fault rather than being
            // ignored.
            if (eq != std::string::npos)
                throw Usage_Fault{"--" + name + " は値をとりません"};
            f = true;
        };
        if (name == "test")
            flag(p.test);
        else if (name == "gof")
            flag(p.gof);
        else if (name == "variance")
            flag(p.variance);
        else if (name == "yates")
            flag(p.yates);
        else if (name == "fisher")
            flag(p.fisher);
        else if (name == "json")
            flag(p.json);
        else if (name == "expected")
            p.expected = value();
        else if (name == "estimated")
            p.estimated = value();
        else if (name == "alpha")
            p.alpha = value();
        else if (name == "digits")
            p.digits = value();
        else if (name == "data")
            p.data = value();
        else
            throw Usage_Fault{"不明なオプションです: --" + name};
    }
    return p;
}

// stoi's invalid_argument and out_of_range both end in the same refusal. used must cover the whole
// text: "12x" and "12 " are refused. Because stoi skips leading white space, " 12" is accepted.
int Whole_Number(const std::string& text, int lo, int hi, const char* option)
{
    std::size_t used = 0;
    int v = 0;
    try {
        v = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || v < lo || v > hi)
        throw Stat_Input_Error(std::string(option) + " 「" + text + "」 は " + std::to_string(lo) +
                               " から " + std::to_string(hi) + " の整数です。");
    return v;
}

// A list of numbers separated by commas, semicolons or white space.
std::vector<std::string> Split_List(const std::string& text)
{
    std::vector<std::string> out;
    std::string field;
    // The appended space ends the last field so that it is pushed. Empty fields are dropped: "1,
    // 2;;3" gives {"1", "2", "3"}.
    for (const char ch : text + ' ') {
        if (ch == ',' || ch == ';' || ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') {
            if (!field.empty())
                out.push_back(field);
            field.clear();
        } else {
            field += ch;
        }
    }
    return out;
}

std::string Independence(const Parsed& p, const std::string& text, int digits, const Shown& alpha)
{
    const Count_Table table = Read_Count_Table(Parse_Table_Text(text));
    Independence_Options options;
    options.yates = p.yates;
    // Fisher's test is always on for a 2×2 table; for any other shape it needs --fisher.
    options.fisher = p.fisher || (table.rows == 2 && table.cols == 2);
    options.digits = digits;
    const Independence_Result r = Test_Independence(table, options);
    if (p.json)
        return Independence_Json(r) + '\n';
    return Independence_Text(r) +
           Decision_Text(r.yates_applied ? r.yates_p_value : r.p_value, alpha, "独立") + '\n';
}

std::string Goodness_Of_Fit(const Parsed& p, const std::string& text, int digits,
                            const Shown& alpha)
{
    const Text_Table table = Parse_Table_Text(text);
    std::vector<std::string> observed, expected;
    const std::size_t rows = table.cells.size();
    const std::size_t cols = rows > 0 ? table.cells[0].size() : 0;
    // One or two rows are read across, the second row being the expected values. Otherwise one or
    // two columns are read down. A 2×2 table takes the row branch, and 3×3 is refused.
    if (rows == 1 || rows == 2) {
        observed = table.cells[0];
        if (rows == 2)
            expected = table.cells[1];
    } else if (cols == 1 || cols == 2) {
        for (const std::vector<std::string>& row : table.cells) {
            observed.push_back(row[0]);
            if (cols == 2)
                expected.push_back(row[1]);
        }
    } else if (rows == 0) {
        throw Stat_Input_Error("観測度数がありません。");
    } else {
        throw Stat_Input_Error("適合度検定の観測度数は 1 行か 1 列です (期待は 2 行目か 2 列目)。");
    }
    // The expected values may come from the table or from --expected, never from both.
    if (p.expected) {
        if (!expected.empty())
            throw Stat_Input_Error("期待が --expected と表の両方にあります。");
        expected = Split_List(*p.expected);
    }
    Fit_Options options;
    options.digits = digits;
    if (!expected.empty()) {
        options.kind = Expected_Kind_Of(expected);
        options.expected = expected;
    }
    // --estimated must be a whole number from 0 to Max_Table_Side squared.
    if (p.estimated)
        options.estimated = Whole_Number(*p.estimated, 0, Max_Table_Side * Max_Table_Side,
                                         "推定した母数の数 --estimated");
    const Fit_Result r = Test_Goodness_Of_Fit(observed, options);
    if (p.json)
        return Fit_Json(r) + '\n';
    return Fit_Text(r) + Decision_Text(r.p_value, alpha, "期待どおり") + '\n';
}

std::string Variance(const Parsed& p, std::istream& in, int digits, const Shown& alpha)
{
    Variance_Input input;
    input.digits = digits;
    if (p.alpha)
        input.alpha = *p.alpha;
    // Run has already checked the count of values: one (σ0²) with --data, otherwise three (n, s²,
    // σ0²), so these indexes are in range.
    if (p.data) {
        input.sigma0_squared = p.values[0];
        // Values in any number a line; blank and # lines skipped.
        std::istringstream lines(Read_Input(*p.data, in));
        for (std::string line; std::getline(lines, line);) {
            const std::size_t start = line.find_first_not_of(" \t\r");
            if (start == std::string::npos || line[start] == '#')
                continue;
            for (std::string& v : Split_List(line))
                input.data.push_back(std::move(v));
        }
        if (input.data.empty())
            throw Stat_Input_Error("データがありません。");
    } else {
        input.n = p.values[0];
        input.s2 = p.values[1];
        input.sigma0_squared = p.values[2];
    }
    const Variance_Result r = Test_Variance(input);
    if (p.json)
        return Variance_Json(r) + '\n';
    // The decision uses the two-sided p-value.
    return Variance_Text(r) + Decision_Text(r.p_two_sided, alpha, "σ² = σ0²") + '\n';
}

int Run(const Parsed& p, std::istream& in, std::ostream& out, std::ostream& err)
{
    // Every combination check comes before any reading, so a wrong command line leaves the input
    // unread.
    if (p.variance && (p.test || p.gof))
        throw Usage_Fault{"--variance は --test、--gof と一緒に使えません"};
    if (!p.variance && p.data)
        throw Usage_Fault{"--data は --variance と使います"};
    if (p.variance && (p.yates || p.fisher || p.expected || p.estimated))
        throw Usage_Fault{"--yates、--fisher、--expected、--estimated は --variance と使えません"};
    if (p.gof && (p.yates || p.fisher))
        throw Usage_Fault{"--yates と --fisher は独立性の検定 (--test) のオプションです"};
    if (!p.gof && (p.expected || p.estimated))
        throw Usage_Fault{"--expected と --estimated は --gof と使います"};
    // --variance takes exactly 3 values, or 1 with --data. --test and --gof take at most one, the
    // FILE, and read standard input when none is given.
    const std::size_t wanted = p.variance ? (p.data ? 1 : 3) : 0;
    if (p.variance ? p.values.size() != wanted : p.values.size() > 1)
        throw Usage_Fault{"引数の数が違います"};

    std::string report;
    try {
        // Everything typed is read before the input is: a refused option
        // leaves standard input unread.
        const int digits = p.digits
                               ? Whole_Number(*p.digits, Min_Digits, Max_Digits, "桁数 --digits")
                               : Default_Digits;
        // Without --alpha the decision level is "0.05", read like any typed value.
        const Shown alpha = Read_Alpha(p.alpha.value_or("0.05"));
        if (p.variance) {
            report = Variance(p, in, digits, alpha);
        } else {
            const std::string text = Read_Input(p.values.empty() ? "" : p.values[0], in);
            report = p.gof ? Goodness_Of_Fit(p, text, digits, alpha)
                           : Independence(p, text, digits, alpha);
        }
    } catch (const Stat_Input_Error& e) {
        err << e.what() << '\n' << std::flush;
        return Refused;
    } catch (const std::exception& e) {
        // A fault of the calculation (an answer outside the extended range,
        // an undecided label, memory).
        err << "chisquare: " << e.what() << '\n' << std::flush;
        return Calculation_Failed;
    }
    // Put sits outside the try. A failed write is a Stream_Failure that Run_Test_Command handles,
    // and nothing is written after a refusal or a failed calculation.
    Put(out, report);
    return Answered;
}

}  // namespace

std::optional<int> Run_Test_Command(const std::vector<std::string>& arguments, std::istream& in,
                                    std::ostream& out, std::ostream& err)
{
    // nullopt tells the caller that these arguments are not a test form, so they go on to
    // Run_Command_Line.
    if (!Is_Test_Command(arguments))
        return std::nullopt;
    try {
        return Run(Parse(arguments), in, out, err);
    } catch (const Usage_Fault& u) {
        err << "chisquare: " << u.message << '\n'
            << "使い方: chisquare --test [--yates] [--fisher] [--json] [FILE]\n"
               "        chisquare --gof [--expected LIST] [--estimated M] [--json] [FILE]\n"
               "        chisquare --variance [--alpha A] [--json] N S2 SIGMA0SQ\n"
               "        chisquare --variance --data FILE [--alpha A] [--json] SIGMA0SQ\n"
            << std::flush;
        return Refused;
    } catch (const Stream_Failure& f) {
        err << "chisquare: " << f.reason << '\n' << std::flush;
        return Calculation_Failed;
    }
}
