// The application's title, the error report's full-stop rule and the
// locale's decimal separator: plain functions, checked without a window.
#include <QTest>

#include "app.h"

class Tst_App : public QObject {
    Q_OBJECT

private slots:
    void app_title_data();
    void app_title();
    void error_report_text_data();
    void error_report_text();
    void system_decimal_separator();
};

// Rows of a data table stay one to a line.
// clang-format off
void Tst_App::app_title_data()
{
    QTest::addColumn<QString>("program_path");
    QTest::addColumn<QString>("title");

    QTest::newRow("plain name") << "/usr/bin/chisquare" << "chisquare";
    QTest::newRow("capital kept") << "./Chisquare" << "Chisquare";
    QTest::newRow("rest lowered") << "CHISQUARE" << "Chisquare";
    QTest::newRow("cut at the first dot") << "/opt/ChiSquare.exe.old" << "Chisquare";
    QTest::newRow("dot in the folder ignored") << "/opt/v1.2/CALC" << "Calc";
    QTest::newRow("non-ASCII lowered") << "/x/ÉCOLE.bin" << "École";
    QTest::newRow("one character") << "Q" << "Q";
    QTest::newRow("name starting with a dot") << "/x/.hidden" << "";
}
// clang-format on

void Tst_App::app_title()
{
    QFETCH(QString, program_path);
    QFETCH(QString, title);
    QCOMPARE(App_Title(program_path), title);
}

// Rows of a data table stay one to a line.
// clang-format off
void Tst_App::error_report_text_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    QTest::newRow("overflow") << "Floating point overflow" << "Floating point overflow.";
    QTest::newRow("digit") << "code 7" << "code 7.";
    QTest::newRow("slash comes after the dot") << "a/" << "a/.";
    QTest::newRow("ideographic full stop") << "不適切です。" << "不適切です。.";
    QTest::newRow("already a full stop") << "done." << "done.";
    QTest::newRow("hyphen comes before the dot") << "x-" << "x-";
    QTest::newRow("exclamation mark") << "stop!" << "stop!";
    QTest::newRow("trailing space") << "ends " << "ends ";
    QTest::newRow("empty") << "" << "";
}
// clang-format on

void Tst_App::error_report_text()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(Error_Report_Text(message), shown);
}

// Run by CTest under several locale settings, each naming the separator it
// must give.
void Tst_App::system_decimal_separator()
{
    const QByteArray expected = qgetenv("EXPECT_DECIMAL_SEPARATOR");
    if (expected.isEmpty())
        QSKIP("needs EXPECT_DECIMAL_SEPARATOR and a locale in the environment");
    QCOMPARE(QString::fromStdString(Decimal_Separator()), QString::fromUtf8(expected));
}

QTEST_APPLESS_MAIN(Tst_App)
#include "tst_app.moc"
