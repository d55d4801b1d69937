// The tab of tests from counts, driven as a user drives it on the offscreen
// platform: counts typed into the grid and pasted from a spreadsheet, rows
// and columns added and removed, Yates's correction switched, the variance
// test, refusals marked on their cell, row or box with the reason on the
// status line, and the results as they follow the newest input. Expected
// values are R's (tests/reference/stat_tests_r.tsv) and the exact labels of
// fractions and mpmath (stat_tests_exact.tsv).
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <cmath>
#include <map>

#include "density_plot.h"
#include "test_panel.h"

namespace {

// A row of a reference table by its name: column name to text.
std::map<QString, QString> Reference_Row(const QString& file, const QString& name)
{
    QFile f(QStringLiteral(CHISQUARE_REFERENCE_DIR "/") + file);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(f.fileName()));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    const QStringList head = lines.at(0).split(u'\t');
    for (const QString& line : lines) {
        const QStringList cells = line.split(u'\t');
        if (cells.contains(name)) {
            std::map<QString, QString> row;
            for (int i = 0; i < head.size() && i < cells.size(); ++i)
                row[head.at(i)] = cells.at(i).trimmed();
            return row;
        }
    }
    qFatal("no row %s", qPrintable(name));
}

// "m e", 0.m times 10^e, as the label's text ("0.0504281239").
double Exact_Label(const QString& cell)
{
    const QStringList parts = cell.split(u' ');
    return (QStringLiteral("0.") + parts.at(0)).toDouble() * std::pow(10.0, parts.at(1).toInt());
}

bool Near(double got, double want, double rel = 6e-9)
{
    return std::abs(got - want) <= rel * std::abs(want);
}

}  // namespace

class Tst_Test_Panel : public QObject {
    Q_OBJECT

private:
    Test_Panel* Panel = nullptr;
    template <class T>
    T* Find(const char* name)
    {
        T* w = Panel->findChild<T*>(QLatin1String(name));
        if (w == nullptr)
            qFatal("no %s", name);
        return w;
    }
    QTableWidget* Grid() { return Find<QTableWidget>("Counts_Grid"); }
    QString P() { return Find<QLineEdit>("P_Value_Edit")->text(); }
    QString Status() { return Find<QLabel>("Test_Status")->text(); }
    bool Settled()
    {
        return QTest::qWaitFor([this] { return !Panel->Busy(); }, 10000);
    }

    // Types text into a cell as a user does: F2 opens the cell's editor,
    // the text replaces what it held, Return commits it and closes it.
    void Type(int row, int col, const QString& text)
    {
        Grid()->setCurrentCell(row, col);
        Grid()->setFocus();
        QTest::keyClick(Grid(), Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor != nullptr && Grid()->isAncestorOf(editor));
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits the text from the event loop.
        QTRY_VERIFY2(Grid()->item(row, col) != nullptr && Grid()->item(row, col)->text() == text,
                     qPrintable(QStringLiteral("%1 %2 %3").arg(row).arg(col).arg(text)));
    }
    void Type_Table(const std::vector<std::vector<QString>>& rows)
    {
        for (std::size_t i = 0; i < rows.size(); ++i)
            for (std::size_t j = 0; j < rows[i].size(); ++j)
                Type(int(i), int(j), rows[i][j]);
    }
    bool Marked(int row, int col)
    {
        const QTableWidgetItem* item = Grid()->item(row, col);
        return item != nullptr && item->data(Qt::UserRole).toBool();
    }
    void Paste(int row, int col, const QString& text)
    {
        QApplication::clipboard()->setText(text);
        Grid()->setCurrentCell(row, col);
        Grid()->setFocus();
        QTest::keySequence(Grid(), QKeySequence::Paste);
    }

private slots:
    void init()
    {
        Panel = new Test_Panel;
        Panel->resize(1100, 700);
        Panel->show();
        QVERIFY(QTest::qWaitForWindowActive(Panel));
        QVERIFY(Settled());
    }
    void cleanup()
    {
        delete Panel;
        Panel = nullptr;
    }

    // Typed cell by cell, the 2 x 3 table's answer against R's and the
    // exact labels: X^2, df, p, V, the expected counts beside the observed.
    void typed_table()
    {
        QCOMPARE(Grid()->columnCount(), 2);
        Find<QPushButton>("Add_Column")->click();
        QCOMPARE(Grid()->columnCount(), 3);
        QVERIFY(Settled());
        QVERIFY(Status().contains(QStringLiteral("度数を入れてください")));
        QVERIFY(!Marked(0, 0));  // empty is still to be typed, not refused
        Type_Table({{"12", "5", "7"}, {"9", "15", "4"}});
        QVERIFY(Settled());
        const auto r = Reference_Row(QStringLiteral("stat_tests_r.tsv"), QStringLiteral("t2x3"));
        const auto x = Reference_Row(QStringLiteral("stat_tests_exact.tsv"),
                                     QStringLiteral("t2x3"));
        QCOMPARE(Find<QLineEdit>("Test_DF_Edit")->text(), r.at("df"));
        QCOMPARE(Find<QLineEdit>("Statistic_Edit")->text(), QStringLiteral("X² = 5.97441249"));
        QVERIFY(Near(Find<QLineEdit>("Statistic_Edit")->text().mid(5).toDouble(),
                     r.at("statistic").toDouble()));
        QVERIFY(Near(P().toDouble(), r.at("p_value").toDouble()));
        QCOMPARE(P().toDouble(), Exact_Label(x.at("p_value")));
        QCOMPARE(Find<QLineEdit>("Effect_Edit")->text().mid(4).toDouble(), Exact_Label(x.at("v")));
        const QStringList expected = r.at("expected").split(u',');
        auto* e = Find<QTableWidget>("Expected_Grid");
        QCOMPARE(e->rowCount(), 2);
        QCOMPARE(e->columnCount(), 3);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j)
                QVERIFY2(Near(e->item(i, j)->text().toDouble(), expected.at(i * 3 + j).toDouble()),
                         qPrintable(e->item(i, j)->text()));
        QCOMPARE(Status(), QString());
        // The picture: the density of df 2, the statistic its bound.
        const std::optional<Density_Picture> pic = Find<Density_Plot>("Test_Plot")->Picture();
        QVERIFY(pic.has_value());
        QCOMPARE(pic->df, 2);
        QVERIFY(pic->region == Region::Upper);
        QVERIFY(Near(double(pic->a), 5.9744124922696349));
        // Copied as text: the report.
        Find<QPushButton>("Copy_Results")->click();
        const QString copied = QApplication::clipboard()->text();
        QVERIFY(copied.contains(QStringLiteral("カイ二乗統計量 X² = 5.97441249")));
        QVERIFY(copied.contains(QStringLiteral("自由度 = 2")));
    }

    // A block pasted from a spreadsheet fills from the current cell and
    // grows the grid; a block pasted lower right grows it further.
    void paste()
    {
        Paste(0, 0, QStringLiteral("12\t5\t7\n9\t15\t4\n"));
        QVERIFY(Settled());
        QCOMPARE(Grid()->rowCount(), 2);
        QCOMPARE(Grid()->columnCount(), 3);
        QCOMPARE(P(), QStringLiteral("0.0504281239"));
        Paste(1, 2, QStringLiteral("4\t3\n2\t8\n"));  // replaces the 4, adds a row and a column
        QVERIFY(Settled());
        QCOMPARE(Grid()->rowCount(), 3);
        QCOMPARE(Grid()->columnCount(), 4);
        QCOMPARE(Grid()->item(1, 3)->text(), QStringLiteral("3"));
        QCOMPARE(Grid()->item(2, 2)->text(), QStringLiteral("2"));
        QVERIFY(Status().contains(QStringLiteral("1 行 4 列が空です")));
        Paste(2, 0, QStringLiteral("1\t1\n"));
        Paste(0, 3, QStringLiteral("9\n"));
        QVERIFY(Settled());
        QCOMPARE(Find<QLineEdit>("Test_DF_Edit")->text(), QStringLiteral("6"));
        QCOMPARE(Status(), QString());
    }

    // Rows added and removed: df follows (r - 1)(c - 1); the removed row's
    // counts leave the answer.
    void add_and_remove_rows()
    {
        Paste(0, 0, QStringLiteral("12\t5\t7\n9\t15\t4\n"));
        QVERIFY(Settled());
        Find<QPushButton>("Add_Row")->click();
        QCOMPARE(Grid()->rowCount(), 3);
        Paste(2, 0, QStringLiteral("8\t8\t8\n"));
        QVERIFY(Settled());
        QCOMPARE(Find<QLineEdit>("Test_DF_Edit")->text(), QStringLiteral("4"));
        QCOMPARE(Find<QTableWidget>("Expected_Grid")->rowCount(), 3);
        Grid()->setCurrentCell(2, 0);
        Find<QPushButton>("Remove_Row")->click();
        QVERIFY(Settled());
        QCOMPARE(Grid()->rowCount(), 2);
        QCOMPARE(Find<QLineEdit>("Test_DF_Edit")->text(), QStringLiteral("2"));
        QCOMPARE(P(), QStringLiteral("0.0504281239"));
        // Not below two rows or two columns.
        Find<QPushButton>("Remove_Row")->click();
        Find<QPushButton>("Remove_Column")->click();
        Find<QPushButton>("Remove_Column")->click();
        QVERIFY(Settled());
        QCOMPARE(Grid()->rowCount(), 2);
        QCOMPARE(Grid()->columnCount(), 2);
    }

    // Refused input: the cell, the row or the box marked with the
    // library's sentence, on the status line too, and no answer shown;
    // corrected, the marks go.
    void refusals()
    {
        Type_Table({{"12", "-5"}, {"9", "15"}});
        QVERIFY(Settled());
        const QString negative = QStringLiteral(
            "1 行 2 列の度数 「-5」 が負です。度数は 0 以上の整数です。");
        QCOMPARE(Status(), negative);
        QVERIFY(Marked(0, 1));
        QCOMPARE(Grid()->item(0, 1)->toolTip(), negative);
        QVERIFY(!Marked(0, 0) && !Marked(1, 1));
        QCOMPARE(P(), QString());
        QVERIFY(!Find<Density_Plot>("Test_Plot")->Picture());

        Type(0, 1, QStringLiteral("5.5"));
        QVERIFY(Settled());
        QCOMPARE(Status(), QStringLiteral("1 行 2 列の度数 「5.5」 が整数ではありません。"));
        QVERIFY(Marked(0, 1));

        Type_Table({{"0", "0"}, {"9", "15"}});
        QVERIFY(Settled());
        QCOMPARE(Status(), QStringLiteral("1 行目の合計が 0 です。"));
        QVERIFY(Marked(0, 0) && Marked(0, 1) && !Marked(1, 0));

        Type_Table({{"3", "1"}, {"1", "3"}});
        auto* alpha = Find<QLineEdit>("Alpha_Edit");
        alpha->selectAll();
        QTest::keyClicks(alpha, QStringLiteral("2"));
        QVERIFY(Settled());
        QVERIFY(alpha->property("refused").toBool());
        QCOMPARE(Status(), QStringLiteral("有意水準 α 「2」 は 0 と 1 の間の数です。"));
        QVERIFY(!Marked(0, 0));
        alpha->selectAll();
        QTest::keyClicks(alpha, QStringLiteral("0.05"));
        QVERIFY(Settled());
        QVERIFY(!alpha->property("refused").toBool());
        QCOMPARE(Status(), QString());
        QCOMPARE(P(), QStringLiteral("0.157299207"));  // tea: R 1.5729920705028447e-01
    }

    // Yates's correction switched on a 2 x 2 table: the corrected
    // statistic and its p-value (R's chisq.test(correct = TRUE)); the
    // warning of small expected counts points to Fisher's test.
    void yates_and_warning()
    {
        Paste(0, 0, QStringLiteral("2\t7\n8\t1\n"));
        QVERIFY(Settled());
        const auto r = Reference_Row(QStringLiteral("stat_tests_r.tsv"),
                                     QStringLiteral("small2x2"));
        QVERIFY(Near(P().toDouble(), r.at("p_value").toDouble()));
        Find<QCheckBox>("Yates_Box")->click();
        QVERIFY(Settled());
        QCOMPARE(Find<QLineEdit>("Statistic_Edit")->text(),
                 QStringLiteral("X² = 5.625 (補正あり)"));
        QVERIFY(Near(P().toDouble(), r.at("yates_p_value").toDouble()));
        const QString report = Find<QPlainTextEdit>("Report")->toPlainText();
        QVERIFY(report.contains(QStringLiteral("期待度数が 5 未満のセルが 4 個中 2 個")));
        QVERIFY(report.contains(QStringLiteral("フィッシャーの正確検定")));
    }

    // Goodness of fit: the observed row and the expected row (proportions).
    void goodness_of_fit()
    {
        Find<QComboBox>("Kind_Box")->setCurrentIndex(Test_Panel::Goodness_Of_Fit);
        Paste(0, 0, QStringLiteral("315\t108\t101\t32\n0.5625\t0.1875\t0.1875\t0.0625\n"));
        QVERIFY(Settled());
        QCOMPARE(Grid()->rowCount(), 2);
        const auto r = Reference_Row(QStringLiteral("stat_tests_r.tsv"), QStringLiteral("mendel"));
        QCOMPARE(Find<QLineEdit>("Test_DF_Edit")->text(), r.at("df"));
        QVERIFY(Near(P().toDouble(), r.at("p_value").toDouble()));
        QCOMPARE(Find<QTableWidget>("Expected_Grid")->rowCount(), 1);
        QVERIFY(Near(Find<QTableWidget>("Expected_Grid")->item(0, 0)->text().toDouble(), 312.75));
        // Cohen's w = sqrt(X^2 / N), N = 556.
        const QString w = Find<QLineEdit>("Effect_Edit")->text();
        QVERIFY2(w.startsWith(QStringLiteral("w = ")) &&
                     Near(w.mid(4).toDouble(), std::sqrt(r.at("statistic").toDouble() / 556)),
                 qPrintable(w));
        Type(1, 0, QStringLiteral("0.6"));
        QVERIFY(Settled());
        QVERIFY(Status().contains(QStringLiteral("が 1 ではありません")));
        QVERIFY(Marked(1, 0) && Marked(1, 3) && !Marked(0, 0));
    }

    // The variance test from n, s^2 and sigma0^2: the two-sided p-value
    // (R: twice the smaller tail), both tails shaded.
    void variance()
    {
        Find<QComboBox>("Kind_Box")->setCurrentIndex(Test_Panel::Variance);
        QVERIFY(!Grid()->isVisible());
        QTest::keyClicks(Find<QLineEdit>("N_Edit"), QStringLiteral("10"));
        QTest::keyClicks(Find<QLineEdit>("S2_Edit"), QStringLiteral("2.5"));
        auto* sigma = Find<QLineEdit>("Sigma_Edit");
        sigma->selectAll();
        QTest::keyClicks(sigma, QStringLiteral("1.5"));
        QVERIFY(Settled());
        const auto r = Reference_Row(QStringLiteral("stat_tests_r.tsv"),
                                     QStringLiteral("10_2.5_1.5_0.05"));
        QCOMPARE(Find<QLineEdit>("Test_DF_Edit")->text(), QStringLiteral("9"));
        QCOMPARE(Find<QLineEdit>("Effect_Edit")->text(), QStringLiteral("s²/σ0² = 1.66666667"));
        QVERIFY2(Near(P().section(u' ', 0, 0).toDouble(), r.at("yates_p_value").toDouble()),
                 qPrintable(P()));
        const std::optional<Density_Picture> pic = Find<Density_Plot>("Test_Plot")->Picture();
        QVERIFY(pic && pic->region == Region::Two_Sided);
        QVERIFY(Near(double(pic->b), 15.0));  // above the median: the upper bound
        sigma->selectAll();
        QTest::keyClicks(sigma, QStringLiteral("-1"));
        QVERIFY(Settled());
        QVERIFY(sigma->property("refused").toBool());
        QCOMPARE(Status(), QStringLiteral("σ0² 「-1」 は正の数です。"));
    }

    // Edits faster than the answers: what is shown is the newest input's.
    void newest_input_wins()
    {
        Paste(0, 0, QStringLiteral("12\t5\t7\n9\t15\t4\n"));
        for (int k = 1; k <= 30; ++k)
            Grid()->item(0, 0)->setText(QString::number(k));
        Grid()->item(0, 0)->setText(QStringLiteral("12"));
        QVERIFY(Settled());
        QCOMPARE(P(), QStringLiteral("0.0504281239"));
    }
};

QTEST_MAIN(Tst_Test_Panel)
#include "tst_test_panel.moc"
