// The distribution window driven as a user drives it: keys typed into its
// boxes, the region chosen, the answers read back once the calculation
// thread has given them.
//
// Expected values: the examples documented for the window, typed in here,
// and rows of the mpmath tables tests/reference/quantiles.tsv (critical
// values) and cdf.tsv (both tails at x), read at run time.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <string>

#include "app.h"
#include "convert.h"
#include "distribution_window.h"
#include "reference_table.h"
#include "table_panel.h"

namespace {

constexpr int Wait_Ms = 30000;

void Type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

QLineEdit* Box(Distribution_Window& w, const QString& name)
{
    for (QLineEdit* e : {w.DF_Edit, w.X_Edit, w.A_Edit, w.B_Edit, w.P_Edit})
        if (e->accessibleName() == name)
            return e;
    return nullptr;
}

// The 9-digit label of a reference value, as the window writes numbers.
QString Label(long double v) { return QString::fromStdString(Format_General(v, ".")); }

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
                                            << QStringList{"確率=" + Label(Cdf(5, "50.6922").Q)};
    QTest::newRow("lower x to p, df 10") << 1 << QStringList{"自由度=10", "x=29.5883"}
                                         << QStringList{"確率=" + Label(Cdf(10, "29.5883").F)};
    // Two-sided from a bound: twice the smaller tail, typed in either box.
    QTest::newRow("two-sided a to p") << 2 << QStringList{"自由度=5", "a=4.35146"}
                                      << QStringList{"確率=" + Label(2 * Cdf(5, "4.35146").F)};
    QTest::newRow("two-sided b to p") << 2 << QStringList{"自由度=5", "b=11.0705"}
                                      << QStringList{"確率=" + Label(2 * Cdf(5, "11.0705").Q)};
    // The largest df.
    QTest::newRow("upper x to p, largest df")
        << 0 << QStringList{"自由度=2147483647", "x=2147549182.9999847412"}
        << QStringList{"確率=" + Label(Upper_Tail(2147483647, "2147549182.9999847412"))};
    QTest::newRow("lower x to p, largest df")
        << 1 << QStringList{"自由度=2147483647", "x=2147418111.0000152588"}
        << QStringList{"確率=" + Label(1 - Upper_Tail(2147483647, "2147418111.0000152588"))};
    // The interval from 0 is the lower tail.
    QTest::newRow("interval from 0") << 3 << QStringList{"自由度=10", "a=0", "b=18.307"}
                                     << QStringList{"確率=" + Label(Cdf(10, "18.307").F)};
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
    const QString df10 = Label(Cdf(10, "18.307").Q);
    QTRY_COMPARE_WITH_TIMEOUT(w.P_Edit->text(), df10, Wait_Ms);
    QTRY_VERIFY_WITH_TIMEOUT(!w.Calculating(), Wait_Ms);
    QTest::qWait(50);
    QCOMPARE(w.P_Edit->text(), df10);
    QCOMPARE(w.Plot->Picture()->df, 10);
}

void Tst_Distribution_Window::refusals_data()
{
    QTest::addColumn<int>("region");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("marked");
    QTest::addColumn<QString>("says");
    const QString df_range = QStringLiteral("自由度は 1 から 2147483647 までの整数です");
    QTest::newRow("df 0") << 0 << QStringList{"自由度=0"} << "自由度" << df_range;
    QTest::newRow("df above 32 bits")
        << 0 << QStringList{"自由度=2147483648"} << "自由度" << df_range;
    QTest::newRow("df not a number") << 0 << QStringList{"自由度=5a"} << "自由度" << df_range;
    QTest::newRow("df not whole") << 0 << QStringList{"自由度=2.5"} << "自由度" << df_range;
    QTest::newRow("p 0") << 0 << QStringList{"自由度=5", "確率=0"} << "確率"
                         << "範囲より小さすぎます";
    QTest::newRow("p negative") << 1 << QStringList{"自由度=5", "確率=-0.1"} << "確率"
                                << "範囲より小さすぎます";
    QTest::newRow("p below extended range")
        << 0 << QStringList{"自由度=5", "確率=1e-4940"} << "確率"
        << "範囲より小さすぎます";
    QTest::newRow("p 1") << 0 << QStringList{"自由度=5", "確率=1"} << "確率"
                         << "範囲より大きすぎます";
    QTest::newRow("p two-sided 1.5") << 2 << QStringList{"自由度=5", "確率=1.5"} << "確率"
                                     << "範囲より大きすぎます";
    QTest::newRow("p comma in C locale") << 0 << QStringList{"自由度=5", "確率=0,05"} << "確率"
                                         << "数として読めません";
    QTest::newRow("x negative") << 0 << QStringList{"自由度=5", "x=-1"} << "x"
                                << "x は 0 以上";
    QTest::newRow("b not a number") << 3 << QStringList{"自由度=5", "a=1", "b=2x"} << "b"
                                    << "b が数として読めません";
    QTest::newRow("a above b") << 3 << QStringList{"自由度=5", "a=5", "b=3"} << "b"
                               << "b は a 以上";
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
    Distribution_Window w;
    w.show();
    Type(w.DF_Edit, QStringLiteral("5"));
    Type(w.X_Edit, QStringLiteral("100000"));
    QTRY_COMPARE_WITH_TIMEOUT(w.Status->text(),
                              QStringLiteral("上側確率が小さすぎて表示できません"), Wait_Ms);
    QCOMPARE(w.P_Edit->text(), QString());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void Tst_Distribution_Window::comma_locale()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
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
    QLocale::setDefault(QLocale::c());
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
    const QString all = QStringLiteral("df\t0.05\t0.01\n5\t%1\t%2\n10\t%3\t%4\n")
                            .arg(q("0.05", 5), q("0.01", 5), q("0.05", 10), q("0.01", 10));
    QCOMPARE(t.Copy_Text(), all);
    // A selection copies its cells alone, unselected ones inside it empty.
    t.Table->setRangeSelected(QTableWidgetSelectionRange(0, 1, 1, 1), true);
    QCOMPARE(t.Copy_Text(), q("0.01", 5) + u'\n' + q("0.01", 10) + u'\n');
    t.Table->setCurrentCell(0, 0, QItemSelectionModel::Select);
    QCOMPARE(t.Copy_Text(),
             q("0.05", 5) + u'\t' + q("0.01", 5) + QStringLiteral("\n\t") + q("0.01", 10) + u'\n');

    QCOMPARE(t.Csv_Text(), QString(all).replace(u'\t', u','));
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
    QTRY_VERIFY_WITH_TIMEOUT(t.Progress->value() >= 2, Wait_Ms);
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

QTEST_MAIN(Tst_Distribution_Window)
#include "tst_distribution_window.moc"
