// The distribution window driven as a user drives it: keys typed into its
// boxes, the region chosen, the answers read back once the calculation
// thread has given them.
//
// Expected values: the examples documented for the window, typed in here,
// and rows of the mpmath tables tests/reference/quantiles.tsv (critical
// values) and cdf.tsv (both tails at x), read at run time.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <map>
#include <string>

#include "app.h"
#include "calculation.h"
#include "convert.h"
#include "distribution_window.h"
#include "label.h"
#include "question.h"
#include "reference_table.h"
#include "save_dialog.h"
#include "table_panel.h"

namespace {

constexpr int Wait_Ms = 30000;

void Type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Characters beyond ASCII (full-width digits) come as an input method
    // commits them, whole.
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(edit, c.toLatin1());
        else
            edit->insert(QString(c));
    }
}

QLineEdit* Box(Distribution_Window& w, const QString& name)
{
    for (QLineEdit* e : {w.DF_Edit, w.X_Edit, w.A_Edit, w.B_Edit, w.P_Edit})
        if (e->accessibleName() == name)
            return e;
    return nullptr;
}

// The 9-digit label of a reference value, as the window writes numbers.
QString Nine(long double v)
{
    return QString::fromStdString(Format_Label(Label_Of_Extended(v, 9), "."));
}

const Cdf_Row& Cdf(int df, const std::string& x)
{
    static const std::vector<Cdf_Row> rows = Load_Cdf();
    for (const Cdf_Row& r : rows)
        if (r.df == df && r.x_text == x)
            return r;
    throw std::runtime_error("no cdf.tsv row for df " + std::to_string(df) + " x " + x);
}

// quantiles.tsv by (p as typed, df): the label and its near-tie alternative.
const std::map<std::pair<std::string, int>, std::pair<QString, QString>>& Quantiles()
{
    static const auto table = [] {
        std::map<std::pair<std::string, int>, std::pair<QString, QString>> m;
        for (const Quantile_Row& r : Load_Quantiles())
            m[{r.p_text, r.df}] = {QString::fromStdString(r.text), QString::fromStdString(r.alt)};
        return m;
    }();
    return table;
}

// upper_tail.tsv: P(X > x) for (df, x as typed).
long double Upper_Tail(int df, const std::string& x)
{
    for (const auto& f : Read_Tsv("upper_tail.tsv"))
        if (f.at(1) == std::to_string(df) && f.at(2) == x && f.at(3) == "value")
            return std::strtold(f.at(5).c_str(), nullptr);
    throw std::runtime_error("no upper_tail.tsv row for df " + std::to_string(df) + " x " + x);
}

// window_cases.tsv (tests/distribution/make_window_cases.py, mpmath): the
// upper critical value's label for (p, df).
QString Window_Upper(const QString& p, int df)
{
    QFile f(QStringLiteral(CHISQUARE_WINDOW_CASES));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("window_cases.tsv not found");
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() >= 3 && fields[0] == p && fields[1] == QString::number(df))
            return fields[2];
    }
    throw std::runtime_error("no window_cases.tsv row");
}

// window_answers.tsv (make_window_cases.py, mpmath): name, form, df, input,
// digits, label, distance from the nearest midpoint.
std::vector<QStringList> Answer_Rows()
{
    static const std::vector<QStringList> rows = [] {
        QFile f(QStringLiteral(CHISQUARE_WINDOW_ANSWERS));
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("window_answers.tsv not found");
        std::vector<QStringList> out;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n'))
            if (!line.isEmpty() && !line.startsWith(u'#'))
                out.push_back(line.split(u'\t'));
        return out;
    }();
    return rows;
}

QString Answer_Row(const char* name, const char* form, const char* df, const char* input,
                   int digits)
{
    for (const QStringList& r : Answer_Rows())
        if (r[0] == QLatin1String(name) && r[1] == QLatin1String(form) &&
            r[2] == QLatin1String(df) && r[3] == QLatin1String(input) && r[4].toInt() == digits)
            return r[5];
    throw std::runtime_error(std::string("no window_answers.tsv row ") + name + " " + form);
}

Typed_Number Typed(const QString& text) { return *Typed_From_Text(text.toStdString(), "."); }

// The window's calculation of one table row, as the label it shows.
QString Calculated(const QStringList& row)
{
    const QString& form = row[1];
    Calc_Request r;
    r.df = Typed(row[2]);
    r.digits = row[4].toInt();
    const auto show = [](const std::optional<Label>& l) {
        return l ? QString::fromStdString(Format_Label(*l, ".")) : QStringLiteral("(none)");
    };
    if (form == QLatin1String("median") || form == QLatin1String("deviation") ||
        form == QLatin1String("skewness") || form == QLatin1String("density")) {
        r.kind = Calc_Request::Kind::Facts;
        r.has_bound = form == QLatin1String("density");
        if (r.has_bound)
            r.a = Typed(row[3]);
        const Distribution_Facts f = Calculate(r).facts;
        return show(form == QLatin1String("median")      ? f.median
                    : form == QLatin1String("deviation") ? f.deviation
                    : form == QLatin1String("skewness")  ? f.skewness
                                                         : f.density);
    }
    const bool quantile = form.contains(QLatin1String("quantile"));
    r.region = form.startsWith(QLatin1String("upper")) ? Region::Upper : Region::Lower;
    r.from_probability = quantile;
    (quantile ? r.p : r.a) = Typed(row[3]);
    r.log_p = form.endsWith(QLatin1String("_lnp"));
    r.log_result = form.endsWith(QLatin1String("_ln"));
    const Calc_Result res = Calculate(r);
    return quantile ? show(res.a_label) : show(res.p_label);
}

// Runs action once the event loop is in the next modal widget (a dialog
// started by what the caller does next), handing it that widget.
void When_Modal(std::function<void(QWidget*)> action)
{
    QTimer::singleShot(0, [action] {
        QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000);
        action(QApplication::activeModalWidget());
    });
}

}  // namespace

class Tst_Distribution_Window : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Init_Application(QStringLiteral("chisquare")); }

    void answers_data();
    void answers();
    void newest_input_wins();
    void refusals_data();
    void refusals();
    void calculation_error_on_the_status_line();
    void comma_locale();
    void controls();
    void default_table_against_mpmath();
    void table_copy_and_csv();
    void table_cancel();
    void two_sided_shows_the_bound_that_exists();
    void region_switch_keeps_what_was_typed();
    void table_export_needs_the_finished_table_data();
    void table_export_needs_the_finished_table();
    void save_dialog_data();
    void save_dialog();
    void failed_save_is_no_success();
    void status_lines_reach_a_screen_reader();
    void keys_and_looks();
    void table_cells_never_cut_and_fit_the_window();
    void calculation_against_mpmath();
    void near_midpoint_rows();
    void near_midpoint_tables();
    void digits_and_real_df_typed();
    void ln_p_box_both_ways();
    void facts_typed_data();
    void facts_typed();
    void table_of_digits_and_real_df();
};

// Typed inputs in the order typed ("box=text"), then the expected boxes.
void Tst_Distribution_Window::answers_data()
{
    QTest::addColumn<int>("region");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("expected");
    const auto q = [](const char* p, int df) { return Quantiles().at({p, df}).first; };

    // The documented examples.
    QTest::newRow("upper p to x") << 0 << QStringList{"自由度=5", "確率=0.05"}
                                  << QStringList{"x=11.0704977"};
    QTest::newRow("upper x to p") << 0 << QStringList{"自由度=5", "x=12"}
                                  << QStringList{"確率=0.0347877805"};
    QTest::newRow("lower x to p") << 1 << QStringList{"自由度=5", "x=2"}
                                  << QStringList{"確率=0.150854964"};
    QTest::newRow("interval") << 3 << QStringList{"自由度=10", "a=3", "b=20"}
                              << QStringList{"確率=0.952171376"};
    QTest::newRow("two-sided p to a, b") << 2 << QStringList{"自由度=10", "確率=0.05"}
                                         << QStringList{"a=3.24697278", "b=20.4831774"};
    // The other directions against mpmath: the lower quantile of p is the
    // upper one of 1 - p.
    QTest::newRow("upper p to x, df 10")
        << 0 << QStringList{"自由度=10", "確率=0.01"} << QStringList{"x=" + q("0.01", 10)};
    QTest::newRow("lower p to x") << 1 << QStringList{"自由度=5", "確率=0.05"}
                                  << QStringList{"x=" + q("0.95", 5)};
    QTest::newRow("upper x to p, far tail") << 0 << QStringList{"自由度=5", "x=50.6922"}
                                            << QStringList{"確率=" + Nine(Cdf(5, "50.6922").Q)};
    QTest::newRow("lower x to p, df 10") << 1 << QStringList{"自由度=10", "x=29.5883"}
                                         << QStringList{"確率=" + Nine(Cdf(10, "29.5883").F)};
    // Two-sided from a bound: twice the smaller tail, typed in either box.
    QTest::newRow("two-sided a to p") << 2 << QStringList{"自由度=5", "a=4.35146"}
                                      << QStringList{"確率=" + Nine(2 * Cdf(5, "4.35146").F)};
    QTest::newRow("two-sided b to p") << 2 << QStringList{"自由度=5", "b=11.0705"}
                                      << QStringList{"確率=" + Nine(2 * Cdf(5, "11.0705").Q)};
    // The largest df.
    QTest::newRow("upper x to p, largest df")
        << 0 << QStringList{"自由度=2147483647", "x=2147549182.9999847412"}
        << QStringList{"確率=" + Nine(Upper_Tail(2147483647, "2147549182.9999847412"))};
    QTest::newRow("lower x to p, largest df")
        << 1 << QStringList{"自由度=2147483647", "x=2147418111.0000152588"}
        << QStringList{"確率=" + Nine(1 - Upper_Tail(2147483647, "2147418111.0000152588"))};
    // Spaces after df are taken, as after the other numbers.
    QTest::newRow("df with a trailing space")
        << 0 << QStringList{"自由度=5 ", "確率=0.05 "} << QStringList{"x=11.0704977"};
    // The interval from 0 is the lower tail.
    QTest::newRow("interval from 0") << 3 << QStringList{"自由度=10", "a=0", "b=18.307"}
                                     << QStringList{"確率=" + Nine(Cdf(10, "18.307").F)};
}

void Tst_Distribution_Window::answers()
{
    QFETCH(int, region);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, expected);
    Distribution_Window w;
    w.show();
    w.Region_Box->setCurrentIndex(region);
    for (const QString& t : typed)
        Type(Box(w, t.section(u'=', 0, 0)), t.section(u'=', 1));
    for (const QString& e : expected) {
        QLineEdit* box = Box(w, e.section(u'=', 0, 0));
        QTRY_COMPARE_WITH_TIMEOUT(box->text(), e.section(u'=', 1), Wait_Ms);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!w.Calculating(), Wait_Ms);
    for (QLineEdit* e : {w.DF_Edit, w.X_Edit, w.A_Edit, w.B_Edit, w.P_Edit})
        QVERIFY(!Distribution_Window::Is_Marked(e));
    // The status line states the answer with the shown numbers.
    QVERIFY2(w.Status->text().contains(u'='), qPrintable(w.Status->text()));
    QVERIFY(w.Plot->Picture().has_value());
}

void Tst_Distribution_Window::newest_input_wins()
{
    // x typed for df 5, then df changed to 10 at once: whatever df 5's
    // answer does, the probability left is df 10's.
    Distribution_Window w;
    w.show();
    Type(w.DF_Edit, QStringLiteral("5"));
    Type(w.X_Edit, QStringLiteral("18.307"));
    Type(w.DF_Edit, QStringLiteral("10"));
    const QString df10 = Nine(Cdf(10, "18.307").Q);
    QTRY_COMPARE_WITH_TIMEOUT(w.P_Edit->text(), df10, Wait_Ms);
    QTRY_VERIFY_WITH_TIMEOUT(!w.Calculating(), Wait_Ms);
    QTest::qWait(50);
    QCOMPARE(w.P_Edit->text(), df10);
    QCOMPARE(double(w.Plot->Picture()->df), 10.0);
}

void Tst_Distribution_Window::refusals_data()
{
    QTest::addColumn<int>("region");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("marked");
    QTest::addColumn<QString>("says");
    // Each refusal says what to type instead.
    const QString df_range = QStringLiteral("自由度には 0 より大きい数を入れてください");
    const QString p_range = QStringLiteral("確率には 0 より大きく 1 より小さい数を入れてください");
    const QString half_width = QStringLiteral("半角で入力してください");
    QTest::newRow("df 0") << 0 << QStringList{"自由度=0"} << "自由度" << df_range;
    QTest::newRow("df negative") << 0 << QStringList{"自由度=-2.5"} << "自由度" << df_range;
    QTest::newRow("df not a number") << 0 << QStringList{"自由度=5a"} << "自由度" << df_range;
    QTest::newRow("df that reads as 0")
        << 0 << QStringList{"自由度=1e-6000"} << "自由度" << df_range;
    QTest::newRow("df full-width") << 0 << QStringList{"自由度=１２"} << "自由度" << half_width;
    // 0 and below are asked to be above 0, with the real limit beside it.
    QTest::newRow("p 0") << 0 << QStringList{"自由度=5", "確率=0"} << "確率"
                         << p_range + " (小さい方は 3.36210314E-4932 まで計算できます)";
    QTest::newRow("p negative") << 1 << QStringList{"自由度=5", "確率=-0.1"} << "確率" << p_range;
    QTest::newRow("p below extended range")
        << 0 << QStringList{"自由度=5", "確率=1e-4940"} << "確率"
        << "確率 1e-4940 は小さすぎて計算できません: 3.36210314E-4932 以上";
    QTest::newRow("p that reads as 0") << 0 << QStringList{"自由度=5", "確率=1e-6000"} << "確率"
                                       << "確率 1e-6000 は小さすぎて計算できません";
    QTest::newRow("p 1") << 0 << QStringList{"自由度=5", "確率=1"} << "確率"
                         << "確率には 1 より小さい数を入れてください";
    QTest::newRow("p that reads as 1")
        << 0 << QStringList{"自由度=5", "確率=0.99999999999999999999"} << "確率"
        << "確率 0.99999999999999999999 は 1 と読まれます";
    QTest::newRow("p two-sided 1.5") << 2 << QStringList{"自由度=5", "確率=1.5"} << "確率"
                                     << "確率には 1 より小さい数を入れてください";
    QTest::newRow("p comma in C locale") << 0 << QStringList{"自由度=5", "確率=0,05"} << "確率"
                                         << "確率が数として読めません: 0.05 のように";
    QTest::newRow("p full-width") << 0 << QStringList{"自由度=5", "確率=０.０５"} << "確率"
                                  << "確率が読めません: 全角の文字があります。" + half_width;
    QTest::newRow("x negative") << 0 << QStringList{"自由度=5", "x=-1"} << "x"
                                << "x には 0 以上の数を入れてください";
    QTest::newRow("b not a number") << 3 << QStringList{"自由度=5", "a=1", "b=2x"} << "b"
                                    << "b が数として読めません: 12.5 や 1e-3 のような 0 以上の数";
    QTest::newRow("a above b") << 3 << QStringList{"自由度=5", "a=5", "b=3"} << "b"
                               << "b には a 以上の数を入れてください";
    // P(X <= 0) = 0: no bound of the other tail, and no engine text.
    QTest::newRow("two-sided a 0") << 2 << QStringList{"自由度=5", "a=0"} << "a"
                                   << "a = 0 では両側確率が 0 になり、反対側の限界値がありません: "
                                      "0 より大きい数を入れてください";
    QTest::newRow("two-sided b 0") << 2 << QStringList{"自由度=1", "b=0"} << "b"
                                   << "0 より大きい数を入れてください";
}

void Tst_Distribution_Window::refusals()
{
    QFETCH(int, region);
    QFETCH(QStringList, typed);
    QFETCH(QString, marked);
    QFETCH(QString, says);
    Distribution_Window w;
    w.show();
    w.Region_Box->setCurrentIndex(region);
    for (const QString& t : typed)
        Type(Box(w, t.section(u'=', 0, 0)), t.section(u'=', 1));
    QVERIFY2(w.Status->text().contains(says), qPrintable(w.Status->text()));
    for (QLineEdit* e : {w.DF_Edit, w.X_Edit, w.A_Edit, w.B_Edit, w.P_Edit}) {
        QCOMPARE(Distribution_Window::Is_Marked(e), e->accessibleName() == marked);
        if (e->accessibleName() == marked)
            QCOMPARE(e->toolTip(), w.Status->text());
    }
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(!w.Calculating());
    QTest::qWait(20);
    QVERIFY2(w.Status->text().contains(says), qPrintable(w.Status->text()));

    // Putting the box right takes the mark away.
    QLineEdit* box = Box(w, marked);
    Type(box, box == w.DF_Edit  ? QStringLiteral("5")
              : box == w.P_Edit ? QStringLiteral("0.5")
                                : QStringLiteral("6"));
    QVERIFY(!Distribution_Window::Is_Marked(box));
    QVERIFY2(!w.Status->text().contains(says), qPrintable(w.Status->text()));
}

void Tst_Distribution_Window::calculation_error_on_the_status_line()
{
    // P(X > 100000) for df 5 lies far below the extended range: the box
    // shows it from its logarithm and the line says why.
    Distribution_Window w;
    w.show();
    Type(w.DF_Edit, QStringLiteral("5"));
    Type(w.X_Edit, QStringLiteral("100000"));
    const QString ln = Answer_Row("log", "upper_tail_ln", "5", "100000", 9);
    QTRY_COMPARE_WITH_TIMEOUT(w.P_Edit->text(), "exp(" + ln + ")", Wait_Ms);
    QCOMPARE(w.Status->text(),
             QStringLiteral("P(X > 100000) = exp(%1) (3.36210314E-4932 より小さいの"
                            "で対数で示します)")
                 .arg(ln));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // A computation that fails still says so: the lower quantile of a tiny p
    // for df 1 (about p squared) is below the range.
    w.Region_Box->setCurrentIndex(1);
    Type(w.DF_Edit, QStringLiteral("1"));
    Type(w.P_Edit, QStringLiteral("1e-4000"));
    QTRY_VERIFY_WITH_TIMEOUT(
        w.Status->text().contains(QStringLiteral("確率をもっと大きくしてください")), Wait_Ms);
    QCOMPARE(w.X_Edit->text(), QString());
}

// The separator is the one of the locale the environment names, as for the
// command line (decimal_separator.h).
void Tst_Distribution_Window::comma_locale()
{
    const QByteArray numeric = qgetenv("LC_NUMERIC");
    qputenv("LC_NUMERIC", "de_DE.UTF-8");
    {
        Distribution_Window w;
        w.show();
        Type(w.DF_Edit, QStringLiteral("5"));
        Type(w.P_Edit, QStringLiteral("0,05"));
        QTRY_COMPARE_WITH_TIMEOUT(w.X_Edit->text(), QStringLiteral("11,0704977"), Wait_Ms);
        Type(w.X_Edit, QStringLiteral("12"));
        QTRY_COMPARE_WITH_TIMEOUT(w.P_Edit->text(), QStringLiteral("0,0347877805"), Wait_Ms);
        QVERIFY(w.Table->P_List->text().startsWith(QStringLiteral("0,995 0,99")));
    }
    qputenv("LC_NUMERIC", numeric);
}

void Tst_Distribution_Window::controls()
{
    Distribution_Window w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.windowTitle().contains(QStringLiteral("カイ二乗分布")));
    QCOMPARE(w.Region_Box->currentIndex(), 0);  // 上側
    QCOMPARE(w.Region_Box->count(), 4);
    QStringList names;
    for (const QWidget* c : w.findChildren<QWidget*>())
        names << c->accessibleName();
    for (const char* name : {"自由度", "範囲", "x", "a", "b", "確率", "グラフ", "分布表"})
        QVERIFY2(names.contains(QString::fromUtf8(name)), name);

    // The boxes of the region alone are shown; Tab and Enter go through
    // them in order.
    QVERIFY(w.X_Edit->isVisible() && !w.A_Edit->isVisible() && !w.B_Edit->isVisible());
    w.DF_Edit->setFocus();
    QTest::keyClick(w.DF_Edit, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.Region_Box);
    QTest::keyClick(w.Region_Box, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.X_Edit);
    QTest::keyClick(w.X_Edit, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w.P_Edit);
    w.Region_Box->setCurrentIndex(3);
    QVERIFY(!w.X_Edit->isVisible() && w.A_Edit->isVisible() && w.B_Edit->isVisible());
    QVERIFY(w.P_Edit->isReadOnly());
    w.A_Edit->setFocus();
    QTest::keyClick(w.A_Edit, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.B_Edit);

    // The picture to the clipboard, at the screen's pixels, and to files.
    Type(w.DF_Edit, QStringLiteral("5"));
    w.Copy_Picture();
    const QImage copied = QGuiApplication::clipboard()->image();
    QCOMPARE(copied.size(), w.Plot->size() * w.Plot->devicePixelRatio());
    QTemporaryDir dir;
    QCOMPARE(w.Save_Picture(dir.filePath(QStringLiteral("p.svg"))), QString());
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("p.svg"))));
    QVERIFY(!w.Save_Picture(QStringLiteral("/nonexistent-dir/p.png")).isEmpty());

    // Sizes come from the font: a larger font gives a larger window.
    const QSize normal = w.sizeHint();
    QFont big = w.font();
    big.setPointSizeF(big.pointSizeF() * 2);
    w.setFont(big);
    QCoreApplication::sendPostedEvents();
    QVERIFY(w.sizeHint().width() > normal.width() && w.sizeHint().height() > normal.height());
}

void Tst_Distribution_Window::default_table_against_mpmath()
{
    // Every cell of the default table, both tails: the lower quantile of p
    // is the upper one of 1 - p, and the default p list is symmetric.
    Distribution_Window w;
    Table_Panel& t = *w.Table;
    const std::map<std::string, std::string> complement = {
        {"0.995", "0.005"}, {"0.99", "0.01"},  {"0.975", "0.025"}, {"0.95", "0.05"},
        {"0.9", "0.1"},     {"0.1", "0.9"},    {"0.05", "0.95"},   {"0.025", "0.975"},
        {"0.01", "0.99"},   {"0.005", "0.995"}};
    for (const int tail : {0, 1}) {
        t.Tail->setCurrentIndex(tail);
        QTRY_VERIFY_WITH_TIMEOUT(!t.Running(), 120000);
        QCOMPARE(t.Table->rowCount(), 37);
        QCOMPARE(t.Table->columnCount(), 10);
        QVERIFY(!t.Progress->isVisibleTo(&w));
        for (int r = 0; r < t.Table->rowCount(); ++r)
            for (int c = 0; c < t.Table->columnCount(); ++c) {
                const int df = t.Table->verticalHeaderItem(r)->text().toInt();
                std::string p = t.Table->horizontalHeaderItem(c)->text().toStdString();
                if (tail == 1)
                    p = complement.at(p);
                const auto& [text, alt] = Quantiles().at({p, df});
                const QString cell = t.Table->item(r, c)->text();
                QVERIFY2(cell == text || cell == alt,
                         qPrintable(QStringLiteral("tail %1 df %2 p %3: %4, mpmath %5")
                                        .arg(tail)
                                        .arg(df)
                                        .arg(QString::fromStdString(p), cell, text)));
            }
    }
}

void Tst_Distribution_Window::table_copy_and_csv()
{
    Table_Panel t;
    t.DF_List->setText(QStringLiteral("5, 10"));
    t.P_List->setText(QStringLiteral("0.05 0.01"));
    t.Start();
    QTRY_VERIFY_WITH_TIMEOUT(!t.Running(), Wait_Ms);
    const auto q = [](const char* p, int df) { return Quantiles().at({p, df}).first; };
    const QString all = QStringLiteral(
                            "df \\ 上側 P(X > x) = p\t0.05\t0.01\n5\t%1\t%2\n10\t%3\t%4\n")
                            .arg(q("0.05", 5), q("0.01", 5), q("0.05", 10), q("0.01", 10));
    QCOMPARE(t.Copy_Text(), all);
    // A selection copies its cells alone, unselected ones inside it empty.
    t.Table->setRangeSelected(QTableWidgetSelectionRange(0, 1, 1, 1), true);
    QCOMPARE(t.Copy_Text(), q("0.01", 5) + u'\n' + q("0.01", 10) + u'\n');
    t.Table->setCurrentCell(0, 0, QItemSelectionModel::Select);
    QCOMPARE(t.Copy_Text(),
             q("0.05", 5) + u'\t' + q("0.01", 5) + QStringLiteral("\n\t") + q("0.01", 10) + u'\n');
    // 表をコピー copies the whole table whatever is selected.
    t.Copy_Button->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), all);

    QCOMPARE(t.Csv_Text(), QString(all).replace(u'\t', u','));
    // The CSV says its tail.
    t.Tail->setCurrentIndex(1);
    QTRY_VERIFY_WITH_TIMEOUT(t.Finished(), Wait_Ms);
    QVERIFY2(t.Csv_Text().startsWith(QStringLiteral("df \\ 下側 P(X ≤ x) = p,0.05,0.01\n5,")),
             qPrintable(t.Csv_Text()));
    t.Tail->setCurrentIndex(0);
    QTRY_VERIFY_WITH_TIMEOUT(t.Finished(), Wait_Ms);
    const QString path = QDir::temp().filePath(QStringLiteral("chisquare-table-test.csv"));
    QCOMPARE(t.Save_Csv(path), QString());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), t.Csv_Text());
    file.remove();
    QVERIFY(!t.Save_Csv(QStringLiteral("/nonexistent-dir/t.csv")).isEmpty());

    // Refused lists mark their box; nothing runs.
    t.DF_List->setText(QStringLiteral("1-0"));
    t.Start();
    QVERIFY(Distribution_Window::Is_Marked(t.DF_List) && !t.Running());
    t.DF_List->setText(QStringLiteral("1-2147483647"));
    t.Start();
    QVERIFY(Distribution_Window::Is_Marked(t.DF_List) && !t.Running());
    QVERIFY(t.Status->text().contains(QStringLiteral("大きすぎます")));
    t.DF_List->setText(QStringLiteral("5"));
    t.P_List->setText(QStringLiteral("0.05 1"));
    t.Start();
    QVERIFY(Distribution_Window::Is_Marked(t.P_List) && !t.Running());
}

void Tst_Distribution_Window::table_cancel()
{
    Table_Panel t;
    t.DF_List->setText(QStringLiteral("1-20000"));
    t.P_List->setText(QStringLiteral("0.1 0.05 0.025 0.01 0.005"));
    t.Start();
    QVERIFY(t.Running() && t.Progress->isVisibleTo(&t) && t.Cancel_Button->isEnabled());
    // Row 5 (df 5), read below, done before the cancel.
    QTRY_VERIFY_WITH_TIMEOUT(t.Progress->value() >= 5, Wait_Ms);
    t.Cancel();
    QVERIFY(!t.Running());
    QVERIFY(t.Status->text().contains(QStringLiteral("中止")));
    const int done = t.Progress->value();
    QVERIFY(done < 20000);
    QTest::qWait(100);
    // Rows of the cancelled table come no more; those done stay.
    int filled = 0;
    for (int r = 0; r < t.Table->rowCount(); ++r)
        filled += t.Table->item(r, 0) != nullptr;
    QCOMPARE(filled, done);
    QCOMPARE(t.Table->item(4, 1)->text(), Quantiles().at({"0.05", 5}).first);
}

void Tst_Distribution_Window::two_sided_shows_the_bound_that_exists()
{
    // df 1, 両側 1e-4000: the lower bound is far below the extended range,
    // the upper one is an ordinary number and is shown.
    Distribution_Window w;
    w.show();
    w.Region_Box->setCurrentIndex(2);
    Type(w.DF_Edit, QStringLiteral("1"));
    Type(w.P_Edit, QStringLiteral("1e-4000"));
    const QString b = Window_Upper(QStringLiteral("5e-4001"), 1);
    QTRY_COMPARE_WITH_TIMEOUT(w.B_Edit->text(), b, Wait_Ms);
    QTRY_VERIFY_WITH_TIMEOUT(!w.Calculating(), Wait_Ms);
    QCOMPARE(w.A_Edit->text(), QString());
    QCOMPARE(w.Status->text(),
             QStringLiteral("P(X > %1) = 5E-4001 です。a は 0 に近すぎて表示できません: "
                            "a も見るには確率を大きくしてください")
                 .arg(b));
    QCOMPARE(Nine(w.Plot->Picture()->b), b);
    QVERIFY(std::isnan(w.Plot->Picture()->a));
}

void Tst_Distribution_Window::region_switch_keeps_what_was_typed()
{
    Distribution_Window w;
    w.show();
    Type(w.DF_Edit, QStringLiteral("5"));
    Type(w.P_Edit, QStringLiteral("0.05"));
    QTRY_COMPARE_WITH_TIMEOUT(w.X_Edit->text(), QStringLiteral("11.0704977"), Wait_Ms);
    // Through each other region and back: 区間 computes its own probability
    // into the box, which must not replace the typed one.
    for (const int region : {3, 2, 3, 1, 3, 0}) {
        w.Region_Box->setCurrentIndex(region);
        QTRY_VERIFY_WITH_TIMEOUT(!w.Calculating(), Wait_Ms);
        if (region != 3)
            QCOMPARE(w.P_Edit->text(), QStringLiteral("0.05"));
    }
    QTRY_COMPARE_WITH_TIMEOUT(w.X_Edit->text(), QStringLiteral("11.0704977"), Wait_Ms);
    QCOMPARE(w.Status->text(), QStringLiteral("P(X > 11.0704977) = 0.05"));
}

void Tst_Distribution_Window::table_export_needs_the_finished_table_data()
{
    QTest::addColumn<QString>("df_list");
    QTest::addColumn<QString>("p_list");
    QTest::addColumn<bool>("running");
    QTest::newRow("df list too large") << "1-20000"
                                       << "0.05 0.01 0.005 0.001 0.0001 0.00001" << false;
    QTest::newRow("df list unreadable") << "1-x"
                                        << "0.05" << false;
    QTest::newRow("p list refused") << "5"
                                    << "0.05 1" << false;
    QTest::newRow("still computing") << "1-20000"
                                     << "0.05 0.01" << true;
}

void Tst_Distribution_Window::table_export_needs_the_finished_table()
{
    QFETCH(QString, df_list);
    QFETCH(QString, p_list);
    QFETCH(bool, running);
    Table_Panel t;
    t.show();
    QTRY_VERIFY_WITH_TIMEOUT(!t.Running(), Wait_Ms);
    QVERIFY(t.Finished() && t.Copy_Button->isEnabled() && t.Save_Button->isEnabled());
    Type(t.DF_List, df_list);
    Type(t.P_List, p_list);
    QCOMPARE(t.Running(), running);
    QVERIFY(!t.Finished());
    QVERIFY(!t.Copy_Button->isEnabled() && !t.Save_Button->isEnabled());
    if (!running)
        QCOMPARE(t.Table->rowCount(), 0);  // no earlier table stays in view
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.csv"));
    QVERIFY(!t.Save_Csv(path).isEmpty());
    QVERIFY(!QFile::exists(path));
    // A cancelled table is not finished; a good list brings them back.
    t.Cancel();
    QVERIFY(!t.Finished() && !t.Copy_Button->isEnabled());
    Type(t.P_List, QStringLiteral("0.05"));
    Type(t.DF_List, QStringLiteral("5, 10"));
    QTRY_VERIFY_WITH_TIMEOUT(t.Finished(), Wait_Ms);
    QVERIFY(t.Copy_Button->isEnabled() && t.Save_Button->isEnabled());
    // A list edited without a new table (as setText does) disables them too.
    t.P_List->setText(QStringLiteral("0.01"));
    QVERIFY(!t.Finished() && !t.Copy_Button->isEnabled());
}

void Tst_Distribution_Window::save_dialog_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("written");  // empty: refused inside the dialog
    QTest::addColumn<bool>("asks");        // whether it asks to replace
    QTest::newRow("no extension, PNG filter, existing") << "q" << 0 << "q.png" << true;
    QTest::newRow("no extension, SVG filter, new") << "r" << 1 << "r.svg" << false;
    QTest::newRow("own extension kept") << "s.SVG" << 0 << "s.SVG" << false;
    QTest::newRow("jpg refused in the dialog") << "x.jpg" << 0 << "" << false;
}

void Tst_Distribution_Window::save_dialog()
{
    QFETCH(QString, typed);
    QFETCH(int, filter);
    QFETCH(QString, written);
    QFETCH(bool, asks);
    QTemporaryDir dir;
    QFile existing(dir.filePath(QStringLiteral("q.png")));
    QVERIFY(existing.open(QIODevice::WriteOnly) && existing.write("old") == 3);
    existing.close();

    Distribution_Window w;
    w.show();
    Type(w.DF_Edit, QStringLiteral("5"));
    QStringList seen;  // the message boxes' texts, in order
    When_Modal([&](QWidget* modal) {
        auto* dialog = qobject_cast<Save_Dialog*>(modal);
        QVERIFY(dialog != nullptr);
        dialog->setDirectory(dir.path());
        dialog->selectNameFilter(dialog->nameFilters().at(filter));
        emit dialog->filterSelected(dialog->nameFilters().at(filter));
        dialog->selectFile(typed);
        // Each question the dialog asks is answered Yes (replace) or OK.
        std::function<void()> answer = [&, dialog] {
            QTimer::singleShot(0, [&, dialog] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (box == nullptr)
                    return;
                seen << box->text();
                QAbstractButton* yes = box->button(QMessageBox::Yes);
                (yes != nullptr ? yes : box->buttons().front())->click();
                if (dialog->isVisible() && box->objectName() == QLatin1String("Extension_Refused"))
                    QTimer::singleShot(0, dialog, &QDialog::reject);  // still open: give up
            });
        };
        answer();
        dialog->accept();
        if (dialog->isVisible() && seen.isEmpty())
            dialog->reject();
    });
    w.Save_Picture_Button->click();

    QCOMPARE(seen.size(), int(asks) + int(written.isEmpty()));
    if (asks)
        QVERIFY2(seen.front().contains(QStringLiteral("q.png")), qPrintable(seen.front()));
    if (written.isEmpty()) {
        QVERIFY2(seen.back().contains(QStringLiteral(".png か .svg")), qPrintable(seen.back()));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"q.png"});
        return;
    }
    const QString path = dir.filePath(written);
    QCOMPARE(w.Status->text(), QStringLiteral("%1 に保存しました").arg(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(8);
    QVERIFY(written.endsWith(QLatin1String("png")) ? head.startsWith("\x89PNG")
                                                   : head.startsWith("<?xml"));
}

void Tst_Distribution_Window::failed_save_is_no_success()
{
    // A folder that does not exist, and a folder in the file's place: a
    // message with the reason, never 「保存しました」; an existing file stays.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken.png")));
    Distribution_Window w;
    Type(w.DF_Edit, QStringLiteral("5"));
    for (const QString& path :
         {QStringLiteral("/nonexistent-dir/p.png"), dir.filePath("taken.png")}) {
        const QString why = w.Save_Picture(path);
        QVERIFY2(why.startsWith(path + QStringLiteral(" に保存できませんでした (")),
                 qPrintable(why));
    }
    Table_Panel t;
    QTRY_VERIFY_WITH_TIMEOUT(t.Finished(), Wait_Ms);
    const QString why = t.Save_Csv(QStringLiteral("/nonexistent-dir/t.csv"));
    QVERIFY2(why.startsWith(QStringLiteral("/nonexistent-dir/t.csv に保存できませんでした (")),
             qPrintable(why));
}

void Tst_Distribution_Window::status_lines_reach_a_screen_reader()
{
    // What a screen reader reads of a status line: its name and, as the
    // text changes, its description. (The offscreen platform has no
    // accessibility bridge, so the change events themselves are not seen
    // here.)
    Distribution_Window w;
    w.show();
    const auto reads = [](QWidget* label) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(label);
        return a->text(QAccessible::Name) + u'|' + a->text(QAccessible::Description);
    };
    // A result, a refusal, the table's cancel notice and its copy notice.
    Type(w.DF_Edit, QStringLiteral("5"));
    Type(w.X_Edit, QStringLiteral("12"));
    QTRY_COMPARE_WITH_TIMEOUT(w.Status->text(), QStringLiteral("P(X > 12) = 0.0347877805"),
                              Wait_Ms);
    QCOMPARE(reads(w.Status), QStringLiteral("状態|P(X > 12) = 0.0347877805"));
    Type(w.X_Edit, QStringLiteral("-1"));
    QCOMPARE(reads(w.Status), QStringLiteral("状態|x には 0 以上の数を入れてください"));

    Table_Panel& t = *w.Table;
    Type(t.DF_List, QStringLiteral("1-9000"));
    t.Cancel_Button->click();
    QVERIFY2(reads(t.Status).startsWith(QStringLiteral("表の状態|中止しました")),
             qPrintable(reads(t.Status)));
    Type(t.DF_List, QStringLiteral("5"));
    QTRY_VERIFY_WITH_TIMEOUT(t.Finished(), Wait_Ms);
    t.Copy_Button->click();
    QVERIFY(
        reads(t.Status).startsWith(QStringLiteral("表の状態|表をクリップボードにコピーしました")));
}

void Tst_Distribution_Window::keys_and_looks()
{
    Distribution_Window w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Enter goes on from 範囲 as from the boxes.
    w.Region_Box->setFocus();
    QTest::keyClick(w.Region_Box, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w.X_Edit);
    QCOMPARE(w.Region_Box->currentIndex(), 0);
    // Every button has an access key; screen readers get its plain name.
    QList<QPushButton*> buttons = w.Tabs->widget(0)->findChildren<QPushButton*>();
    buttons << w.Table->findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), 5);
    for (QPushButton* b : buttons) {
        QVERIFY2(b->text().contains(u'&'), qPrintable(b->text()));
        QVERIFY2(!b->accessibleName().contains(u'('), qPrintable(b->accessibleName()));
    }
    // The read-only 確率 of 区間 has the window's background, not a box's.
    const QColor editable = w.P_Edit->palette().color(QPalette::Base);
    w.Region_Box->setCurrentIndex(3);
    QVERIFY(w.P_Edit->isReadOnly());
    QCOMPARE(w.P_Edit->palette().color(QPalette::Base),
             w.P_Edit->style()->standardPalette().color(QPalette::Window));
    QVERIFY(w.P_Edit->palette().color(QPalette::Base) != editable);
    QVERIFY(!w.P_Edit->placeholderText().isEmpty());
    w.Region_Box->setCurrentIndex(0);
    QCOMPARE(w.P_Edit->palette().color(QPalette::Base), editable);

    // Tab leaves the table for the buttons, and Enter in 裾 goes on too.
    w.Tabs->setCurrentIndex(1);
    Table_Panel& t = *w.Table;
    QTRY_VERIFY_WITH_TIMEOUT(t.Finished(), 120000);
    t.Table->setFocus();
    QTest::keyClick(t.Table, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != t.Table);
    QCOMPARE(QApplication::focusWidget(), t.Copy_Button);
    t.Tail->setFocus();
    QTest::keyClick(t.Tail, Qt::Key_Return);
    QVERIFY(QApplication::focusWidget() != t.Tail);
}

void Tst_Distribution_Window::table_cells_never_cut_and_fit_the_window()
{
    // While the rows come in, and at the end, every cell's text fits its
    // column; the default window shows the whole width of the default table.
    Distribution_Window w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.Tabs->setCurrentIndex(1);
    Table_Panel& t = *w.Table;
    // The table again now that the window is shown, so that its rows are
    // seen arriving.
    t.Start();
    const auto all_fit = [&t] {
        const QFontMetrics fm = t.Table->fontMetrics();
        // The item delegate's text margin on each side; narrower, it elides.
        const int margin = t.Table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr,
                                                         t.Table) +
                           1;
        for (int r = 0; r < t.Table->rowCount(); ++r)
            for (int c = 0; c < t.Table->columnCount(); ++c)
                if (const QTableWidgetItem* item = t.Table->item(r, c);
                    item != nullptr &&
                    fm.horizontalAdvance(item->text()) + 2 * margin > t.Table->columnWidth(c))
                    return false;
        return true;
    };
    // Checked as the rows come in, as long as the table runs (on a fast
    // machine it may be done before the first look), and at the end.
    do {
        QVERIFY(all_fit());
        QTest::qWait(1);
    } while (t.Running());
    QTRY_VERIFY_WITH_TIMEOUT(t.Finished(), Wait_Ms);
    QVERIFY(all_fit());
    QCOMPARE(t.Table->horizontalScrollBar()->maximum(), 0);
}

void Tst_Distribution_Window::calculation_against_mpmath()
{
    // 30 digits, real df 2.5 and 0.001, ln P both ways, the facts.
    int rows = 0;
    for (const QStringList& r : Answer_Rows()) {
        if (r[0].startsWith(QLatin1String("near")))
            continue;
        ++rows;
        QCOMPARE(Calculated(r), r[5]);
    }
    QCOMPARE(rows, 36);
}

void Tst_Distribution_Window::near_midpoint_rows()
{
    // Quantiles and tails whose exact value lies 1e-20 to 1e-13 from a
    // rounding midpoint: the label is the nearest one, every row.
    int rows = 0, closest = 0;
    for (const QStringList& r : Answer_Rows()) {
        if (!r[0].startsWith(QLatin1String("near")))
            continue;
        ++rows;
        closest += std::abs(r[6].toDouble()) < 1e-17;
        QVERIFY2(Calculated(r) == r[5], qPrintable(r.join(u' ') + " got " + Calculated(r)));
    }
    QCOMPARE(rows, 48);
    QVERIFY(closest > 0);
}

void Tst_Distribution_Window::near_midpoint_tables()
{
    // Every row of the near-midpoint tables (make_arbiter_tables.py): 300
    // quantiles and 300 tail probabilities 1e-20 to 1e-13 from a rounding
    // midpoint, both tails, far tails, df 0.001 to 2147483647, through the
    // window's calculation.
    int rows = 0;
    for (const char* name : {"near_midpoint_quantiles.tsv", "near_midpoint_probabilities.tsv"}) {
        const auto table = Read_Tsv(name);
        for (std::size_t i = 1; i < table.size(); ++i) {
            const auto& f = table[i];
            const QStringList row{QStringLiteral("near"), QString::fromStdString(f.at(0)),
                                  QString::fromStdString(f.at(2)), QString::fromStdString(f.at(1)),
                                  QStringLiteral("9")};
            const QString got = Calculated(row);
            QVERIFY2(got == QString::fromStdString(f.at(3)),
                     qPrintable(row.join(u' ') + " got " + got + " want " +
                                QString::fromStdString(f.at(3))));
            ++rows;
        }
    }
    QCOMPARE(rows, 600);
}

void Tst_Distribution_Window::digits_and_real_df_typed()
{
    Distribution_Window w;
    w.show();
    Type(w.DF_Edit, QStringLiteral("5"));
    Type(w.P_Edit, QStringLiteral("0.05"));
    QTRY_COMPARE_WITH_TIMEOUT(w.X_Edit->text(), QStringLiteral("11.0704977"), Wait_Ms);
    // 30 digits: the quantile of 0.05 itself, on the line too.
    w.Digits_Box->setValue(30);
    const QString q30 = Answer_Row("digits", "upper_quantile", "5", "0.05", 30);
    QTRY_COMPARE_WITH_TIMEOUT(w.X_Edit->text(), q30, Wait_Ms);
    QTRY_COMPARE_WITH_TIMEOUT(w.Status->text(), "P(X > " + q30 + ") = 0.05", Wait_Ms);
    w.Digits_Box->setValue(9);
    // Real df, the picture's too.
    Type(w.DF_Edit, QStringLiteral("2.5"));
    QTRY_COMPARE_WITH_TIMEOUT(w.X_Edit->text(),
                              Answer_Row("real_df", "upper_quantile", "2.5", "0.05", 9), Wait_Ms);
    QCOMPARE(double(w.Plot->Picture()->df), 2.5);
    QVERIFY(!Distribution_Window::Is_Marked(w.DF_Edit));
    Type(w.DF_Edit, QStringLiteral("1e-3"));
    QTRY_COMPARE_WITH_TIMEOUT(w.X_Edit->text(),
                              Answer_Row("real_df", "upper_quantile", "0.001", "0.05", 9), Wait_Ms);
    Type(w.X_Edit, QStringLiteral("3"));
    QTRY_COMPARE_WITH_TIMEOUT(w.P_Edit->text(),
                              Answer_Row("real_df", "upper_tail", "0.001", "3", 9), Wait_Ms);
    QTRY_VERIFY_WITH_TIMEOUT(!w.Calculating() && !w.Facts_Calculating(), Wait_Ms);
}

void Tst_Distribution_Window::ln_p_box_both_ways()
{
    Distribution_Window w;
    w.show();
    Type(w.DF_Edit, QStringLiteral("5"));
    Type(w.X_Edit, QStringLiteral("12"));
    QTRY_COMPARE_WITH_TIMEOUT(w.P_Edit->text(), QStringLiteral("0.0347877805"), Wait_Ms);
    // A bound gives ln P ...
    w.Log_Box->setChecked(true);
    const QString ln12 = Answer_Row("log", "upper_tail_ln", "5", "12", 9);
    QTRY_COMPARE_WITH_TIMEOUT(w.P_Edit->text(), ln12, Wait_Ms);
    QTRY_COMPARE_WITH_TIMEOUT(w.Status->text(), "ln P(X > 12) = " + ln12, Wait_Ms);
    // ... and ln P typed gives the bound, far beyond the probabilities
    // the range holds.
    Type(w.DF_Edit, QStringLiteral("100"));
    Type(w.P_Edit, QStringLiteral("-20000"));
    QTRY_COMPARE_WITH_TIMEOUT(w.X_Edit->text(),
                              Answer_Row("log", "upper_quantile_lnp", "100", "-20000", 9), Wait_Ms);
    Type(w.DF_Edit, QStringLiteral("5"));
    Type(w.P_Edit, QStringLiteral("-3"));
    QTRY_COMPARE_WITH_TIMEOUT(w.X_Edit->text(),
                              Answer_Row("log", "upper_quantile_lnp", "5", "-3", 9), Wait_Ms);
    Type(w.P_Edit, QStringLiteral("0.5"));
    QTRY_VERIFY_WITH_TIMEOUT(Distribution_Window::Is_Marked(w.P_Edit), Wait_Ms);
    QVERIFY(w.Status->text().contains(QStringLiteral("0 より小さい数")));
    // Switched back, the typed logarithm becomes its probability.
    Type(w.P_Edit, QStringLiteral("-3"));
    w.Log_Box->setChecked(false);
    QCOMPARE(w.P_Edit->text(), Nine(std::exp(-3.0L)));
    QTRY_VERIFY_WITH_TIMEOUT(!w.Calculating(), Wait_Ms);
    // exp(...) typed in the probability box is ln P too.
    Type(w.P_Edit, QStringLiteral("exp(-3)"));
    QTRY_COMPARE_WITH_TIMEOUT(w.X_Edit->text(),
                              Answer_Row("log", "upper_quantile_lnp", "5", "-3", 9), Wait_Ms);
}

void Tst_Distribution_Window::facts_typed_data()
{
    QTest::addColumn<QString>("df");
    QTest::addColumn<QStringList>("exact");  // mean, variance, mode, kurtosis
    QTest::newRow("df 2.5") << "2.5" << QStringList{"2.5", "5", "0.5", "4.8"};
    QTest::newRow("df 10") << "10" << QStringList{"10", "20", "8", "1.2"};
}

void Tst_Distribution_Window::facts_typed()
{
    QFETCH(QString, df);
    QFETCH(QStringList, exact);
    const QByteArray k = df.toLatin1();
    Distribution_Window w;
    w.show();
    Type(w.DF_Edit, df);
    Type(w.X_Edit, QStringLiteral("3"));
    for (const int digits : {9, 30}) {
        w.Digits_Box->setValue(digits);
        QTRY_COMPARE_WITH_TIMEOUT(w.Density_Edit->text(),
                                  Answer_Row("facts", "density", k.constData(), "3", digits),
                                  Wait_Ms);
        QTRY_VERIFY_WITH_TIMEOUT(!w.Facts_Calculating(), Wait_Ms);
        QCOMPARE(w.Mean_Edit->text(), exact[0]);
        QCOMPARE(w.Variance_Edit->text(), exact[1]);
        QCOMPARE(w.Mode_Edit->text(), exact[2]);
        QCOMPARE(w.Kurtosis_Edit->text(), exact[3]);
        QCOMPARE(w.Median_Edit->text(), Answer_Row("facts", "median", k.constData(), "-", digits));
        QCOMPARE(w.Deviation_Edit->text(),
                 Answer_Row("facts", "deviation", k.constData(), "-", digits));
        QCOMPARE(w.Skewness_Edit->text(),
                 Answer_Row("facts", "skewness", k.constData(), "-", digits));
    }
    // Selectable and copyable, never edited.
    for (QLineEdit* e : {w.Mean_Edit, w.Median_Edit, w.Density_Edit}) {
        QVERIFY(e->isReadOnly());
        e->selectAll();
        e->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), e->text());
    }
    // No df, no facts.
    Type(w.DF_Edit, QString());
    QCOMPARE(w.Mean_Edit->text(), QString());
}

void Tst_Distribution_Window::table_of_digits_and_real_df()
{
    Table_Panel t;
    t.DF_List->setText(QStringLiteral("5 2.5"));
    t.P_List->setText(QStringLiteral("0.05"));
    t.Set_Digits(30);
    QTRY_VERIFY_WITH_TIMEOUT(t.Finished(), Wait_Ms);
    QCOMPARE(t.Table->verticalHeaderItem(1)->text(), QStringLiteral("2.5"));
    QCOMPARE(t.Table->item(0, 0)->text(), Answer_Row("digits", "upper_quantile", "5", "0.05", 30));
    QCOMPARE(t.Table->item(1, 0)->text(),
             Answer_Row("real_df", "upper_quantile", "2.5", "0.05", 30));
    QVERIFY(t.Csv_Text().contains(Answer_Row("digits", "upper_quantile", "5", "0.05", 30)));
    // Another number of digits is another table: not exported until done.
    t.Set_Digits(9);
    QVERIFY(!t.Finished() || t.Table->item(0, 0)->text() == QStringLiteral("11.0704977"));
    QTRY_VERIFY_WITH_TIMEOUT(t.Finished(), Wait_Ms);
    QCOMPARE(t.Table->item(0, 0)->text(), QStringLiteral("11.0704977"));
}

QTEST_MAIN(Tst_Distribution_Window)
#include "tst_distribution_window.moc"
