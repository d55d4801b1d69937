// The tests from counts on the command line:
//
//   chisquare --test [FILE]                    independence of a table of counts
//   chisquare --test --gof [FILE]              goodness of fit (--gof alone too)
//   chisquare --variance N S2 SIGMA0SQ         the variance of a normal sample
//   chisquare --variance --data FILE SIGMA0SQ  the same from the data values
//
// with --yates, --fisher, --expected LIST, --estimated M, --alpha A,
// --digits N and --json. FILE (or "-") is read whole; without it standard
// input. The report is the library's (stat_tests.h): Japanese text, or one
// JSON object with --json.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// arguments as the program was given them, its path first. nullopt when
// they are not one of the forms above (none of --test, --gof, --variance),
// else the exit status: 0 answered, 1 a file could not be read or standard
// output written ("chisquare: " and the reason on err), 2 refused input (the
// library's sentence on err, nothing computed) or a wrong command line.
std::optional<int> Run_Test_Command(const std::vector<std::string>& arguments, std::istream& in,
                                    std::ostream& out, std::ostream& err);

// True when the arguments are one of the forms above: --test, --gof or
// --variance before any "--". Needs nothing of the library, so that the
// command can tell them apart before anything is loaded.
inline bool Is_Test_Command(const std::vector<std::string>& arguments)
{
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--")
            return false;
        if (a == "--test" || a == "--gof" || a == "--variance")
            return true;
    }
    return false;
}

// The lines of the usage and of --help for these forms, as literals so
// that they join the command line's own texts where they belong.
#define CHISQUARE_TEST_USAGE                                                                  \
    "        chisquare --test [--yates] [--fisher] [--json] [FILE]\n"                         \
    "                                        度数の表で独立性の検定をします\n" \
    "        chisquare --gof [--expected LIST] [--json] [FILE]\n"                             \
    "                                        適合度の検定をします\n"                \
    "        chisquare --variance N S2 SIGMA0SQ  分散の検定をします\n"
#define CHISQUARE_TEST_HELP                                                                                            \
    "  --test [FILE]        度数の表 (FILE、なければ標準入力) で独立性の検定をします。\n"     \
    "                       値はカンマ、タブ、空白のどれかで区切ります。数として読め\n"    \
    "                       ない 1 行目は見出し、1 列目はラベルとして読みとばします。\n"     \
    "                       空行と # で始まる行も読みとばします。期待度数、X²、自由度、\n" \
    "                       p 値、G、クラメールの V、期待度数 5 未満の注意を書きます。\n"     \
    "                       例: printf '12 5 7\\n9 15 4\\n' | chisquare --test\n"                                     \
    "  --yates              2×2 表にイェイツの補正をします。\n"                                         \
    "  --fisher             2×2 より大きい表でもフィッシャーの正確検定をします (2×2 表\n"    \
    "                       ではいつもします)。\n"                                                            \
    "  --gof [FILE]         1 行 (か 1 列) の観測度数の適合度の検定。期待は一様か、\n"          \
    "                       --expected LIST か、表の 2 行目 (2 列目) です。\n"                              \
    "                       例: echo '18 22 16 14 12 18' | chisquare --gof\n"                                         \
    "  --expected LIST      期待比率 (どれも 1 以下なら。合計は 1) か期待度数を\n"                \
    "                       , ; 空白で区切って並べます。\n"                                                \
    "  --estimated M        データから推定した母数の数。自由度は k − 1 − M です。\n"          \
    "  --variance N S2 SIGMA0SQ\n"                                                                                     \
    "                       大きさ N、標本分散 S2 の正規標本で σ² = SIGMA0SQ の検定\n"              \
    "                       と σ²、σ の信頼区間。例: chisquare --variance 20 2.5 1.6\n"                    \
    "  --data FILE          --variance と使い、N と S2 の代わりにデータの値を FILE\n"                  \
    "                       (- なら標準入力) から読みます: --variance --data FILE SIGMA0SQ\n"              \
    "  --alpha A            有意水準 (既定 0.05)。信頼区間の信頼係数は 1 − A です。\n"           \
    "  --digits N           正確に求めた値 (X²、期待度数など) の有効桁数 (1 から 100)。\n"      \
    "  --json               報告をキーと数の JSON オブジェクト一つで書きます。\n"
