// The calculator window driven as a user drives it: keys typed into the edit
// boxes, clicks on the buttons, Tab and Enter sent to the window, and every
// message box the commands open inspected and dismissed by keyboard.
//
// Expected result lines: the documented examples, typed in here; each is also
// a row of the mpmath table tests/reference/quantiles.tsv (column "text").
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>

#include "app.h"
#include "form1.h"
#include "solver.h"

namespace {

const QString Prompt = QStringLiteral("pに値を設定して計算ボタンをクリックして下さい");
const QString Input_Fault = QStringLiteral("設定された値が不適切です");
const QString Prefix = QStringLiteral("     限界値 = ");

struct Box_Record {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    bool ok_is_default = false;
    bool ok_is_escape = false;
    Qt::WindowModality modality = Qt::NonModal;
    QPoint twice_centre_offset;  // 2 x (box centre - screen centre)
    bool closed_by_key = false;
    QString clicked;
};

// While it lives, watches for modal message boxes: records each one and
// dismisses it with `key`, sent to the box's window as a keyboard would. A
// box the key does not close is closed anyway, so a fault cannot hang the
// test; closed_by_key tells.
class Box_Watcher {
public:
    explicit Box_Watcher(Qt::Key key = Qt::Key_Return) : key(key)
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { Poll(); });
        timer.start(5);
    }

    QList<Box_Record> boxes;

private:
    void Poll()
    {
        QPointer<QMessageBox> box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible() || box->windowHandle() == nullptr)
            return;
        Box_Record r;
        r.title = box->windowTitle();
        r.text = box->text();
        r.icon = box->icon();
        for (const QAbstractButton* b : box->buttons())
            r.buttons << b->text();
        if (box->buttons().size() == 1) {
            r.ok_is_default = box->defaultButton() == box->buttons().first();
            r.ok_is_escape = box->escapeButton() == box->buttons().first();
        }
        r.modality = box->windowModality();
        const QRect outer = box->frameGeometry();
        const QRect desk = box->screen()->availableGeometry();
        r.twice_centre_offset = QPoint(
            2 * outer.x() + outer.width() - 2 * desk.x() - desk.width(),
            2 * outer.y() + outer.height() - 2 * desk.y() - desk.height());
        QTest::keyClick(box->windowHandle(), key);
        r.closed_by_key = box == nullptr || !box->isVisible();
        if (box != nullptr) {
            if (box->clickedButton() != nullptr)
                r.clicked = box->clickedButton()->text();
            if (box->isVisible())
                box->done(0);
        }
        boxes << r;
    }

    Qt::Key key;
    QTimer timer;
};

// Ends an event loop that a fault would leave running.
class Loop_Guard {
public:
    Loop_Guard()
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        timer.start(10000);
    }

private:
    QTimer timer;
};

// ASCII as key presses; anything else as text committed by an input method,
// the way full-width digits arrive.
void Type(QLineEdit* edit, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(edit, c.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(edit, &commit);
        }
    }
}

void Press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

// A drag across the whole label with the left button held, as a user selects
// its text.
void Select_By_Mouse(QLabel* label)
{
    const QPoint from(1, label->height() / 2);
    const QPoint to(label->width() - 1, label->height() / 2);
    QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(label, to);
    QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, to);
}

// The menu a right click on the label opens, sent to the window as a mouse
// would; null if none opens.
QMenu* Open_Context_Menu(QWidget* window, QLabel* label)
{
    const QPoint at = label->mapTo(window, QPoint(10, label->height() / 2));
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

QAction* Menu_Action(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

void Click_Action(QMenu* menu, QAction* action)
{
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
}

QString Accessible_Name(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface != nullptr ? iface->text(QAccessible::Name) : QString();
}

}  // namespace

class Tst_Form1 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void start_state();
    void outer_size_without_frame();
    void layout_data();
    void layout();
    void calculate_data();
    void calculate();
    void refused_input_data();
    void refused_input();
    void message_box_keys_data();
    void message_box_keys();
    void overflow_report();
    void locale_separator_data();
    void locale_separator();
    void tab_order();
    void enter_and_escape();
    void label_sizes_itself();
    void accessible_names();
    void scroll_bars();
    void copy_with_ctrl_c();
    void copy_from_context_menu();
    // These two run the application's event loop until it quits.
    void bisection_host();
    void closing_data();
    void closing();

private:
    void Enter_Inputs(const QString& p, const QString& df);
    void Verify_Box(const Box_Record& r, QMessageBox::Icon icon, const QString& text);

    std::unique_ptr<TForm1> form;
    QString title;
};

void Tst_Form1::initTestCase()
{
    QLocale::setDefault(QLocale::c());
    Init_Application(QCoreApplication::arguments().at(0));
    title = QCoreApplication::applicationName();
    QCOMPARE(title, App_Title(QCoreApplication::arguments().at(0)));
    QCOMPARE(title, QStringLiteral("tst_form1"));
    QCOMPARE(Application_Title(), title);
}

void Tst_Form1::init()
{
    form = std::make_unique<TForm1>();
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void Tst_Form1::cleanup()
{
    form.reset();
    QLocale::setDefault(QLocale::c());
}

void Tst_Form1::Enter_Inputs(const QString& p, const QString& df)
{
    form->Edit1->clear();
    Type(form->Edit1, p);
    form->DFEdit->clear();
    Type(form->DFEdit, df);
    QCOMPARE(form->Edit1->text(), p);
    QCOMPARE(form->DFEdit->text(), df);
}

void Tst_Form1::Verify_Box(const Box_Record& r, QMessageBox::Icon icon, const QString& text)
{
    QCOMPARE(r.text, text);
    QCOMPARE(r.icon, icon);
    QCOMPARE(r.title, title);
    QCOMPARE(r.buttons, QStringList{QStringLiteral("OK")});
    QVERIFY(r.ok_is_default);
    QVERIFY(r.ok_is_escape);
    QCOMPARE(r.modality, Qt::ApplicationModal);
    QVERIFY2(qAbs(r.twice_centre_offset.x()) <= 1 && qAbs(r.twice_centre_offset.y()) <= 1,
             "box not centred on the screen");
    QVERIFY(r.closed_by_key);
    QCOMPARE(r.clicked, QStringLiteral("OK"));
}

void Tst_Form1::start_state()
{
    QCOMPARE(form->windowTitle(), QStringLiteral("Form1"));
    QCOMPARE(form->objectName(), QStringLiteral("Form1"));
    QCOMPARE(form->MsgLabel->text(), Prompt);
    QVERIFY(form->Edit1->text().isEmpty());
    QVERIFY(form->DFEdit->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), form->Edit1);
    QVERIFY(!form->CalcButton->isDefault());
    QVERIFY(!form->CloseButton->isDefault());
    // The offscreen platform frames its windows as a window manager would;
    // the window then fits its client area so that the whole is as designed.
    QVERIFY(!form->windowHandle()->frameMargins().isNull());
    QCOMPARE(form->frameGeometry(), QRect(192, 107, 529, 311));
    QCOMPARE(form->windowState(), Qt::WindowNoState);
    // Empty parts of the window show the button face, not an edit box's base.
    const QImage shot = form->grab().toImage();
    QCOMPARE(shot.pixelColor(10, 10), form->palette().color(QPalette::Button));
    QCOMPARE(shot.pixelColor(500, 260), form->palette().color(QPalette::Button));
}

void Tst_Form1::outer_size_without_frame()
{
    // With no frame the client area is the one the designed frame leaves.
    TForm1 bare;
    bare.setWindowFlag(Qt::FramelessWindowHint);
    bare.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bare));
    QVERIFY(bare.windowHandle()->frameMargins().isNull());
    QCOMPARE(bare.frameGeometry(), QRect(192, 107, 513, 272));
}

// Rows of a data table stay one to a line.
// clang-format off
void Tst_Form1::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");  // width and height 0: sized to its text
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixel_size");

    QTest::newRow("MsgLabel") << "MsgLabel" << QRect(80, 48, 0, 0) << Prompt << 19;
    QTest::newRow("Label2") << "Label2" << QRect(120, 96, 0, 0) << "上側確率 p = " << 19;
    QTest::newRow("Label1") << "Label1" << QRect(192, 152, 0, 0) << "df = " << 19;
    QTest::newRow("Edit1") << "Edit1" << QRect(240, 96, 121, 27) << "" << 19;
    QTest::newRow("CalcButton") << "CalcButton" << QRect(104, 216, 75, 25) << "計\u3000算" << 12;
    QTest::newRow("CloseButton") << "CloseButton" << QRect(320, 216, 75, 25) << "閉じる" << 12;
    QTest::newRow("DFEdit") << "DFEdit" << QRect(240, 152, 97, 27) << "" << 19;
}
// clang-format on

void Tst_Form1::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(QString, text);
    QFETCH(int, pixel_size);

    auto* control = form->findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->mapTo(form.get(), QPoint(0, 0)), place.topLeft());
    if (place.width() > 0)
        QCOMPARE(control->size(), place.size());
    else
        QCOMPARE(control->size(), control->sizeHint());

    if (auto* label = qobject_cast<QLabel*>(control))
        QCOMPARE(label->text(), text);
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        QCOMPARE(edit->text(), text);
    else if (auto* button = qobject_cast<QPushButton*>(control))
        QCOMPARE(button->text(), text);
    else
        QFAIL("unexpected kind of control");

    const QFontInfo font(control->font());
    QCOMPARE(font.pixelSize(), pixel_size);
    QCOMPARE(font.family(), QStringLiteral("IPAPGothic"));
}

// Rows of a data table stay one to a line.
// clang-format off
void Tst_Form1::calculate_data()
{
    QTest::addColumn<QString>("p");
    QTest::addColumn<QString>("df");
    QTest::addColumn<QString>("result");

    QTest::newRow("0.05, 1") << "0.05" << "1" << "3.84145882";
    QTest::newRow("0.01, 1: ninth digit 0 dropped") << "0.01" << "1" << "6.6348966";
    QTest::newRow("0.05, 10") << "0.05" << "10" << "18.3070381";
    QTest::newRow("0.05, 100") << "0.05" << "100" << "124.342113";
    QTest::newRow("0.95, 1: small fixed") << "0.95" << "1" << "0.00393214";
    QTest::newRow("0.999, 1: scientific") << "0.999" << "1" << "1.57079715E-6";
    QTest::newRow("df with a leading space") << "0.05" << " 10" << "18.3070381";
    QTest::newRow("df in hexadecimal") << "0.05" << "$A" << "18.3070381";
    // -2 ln p for p = 0.9999999999999 itself is 2.0000000000001E-13; p as
    // read into extended gives 1.99999956E-13, 2e-7 off, and the digits
    // shown are those of the p typed.
    QTest::newRow("p near 1: the digits of p as typed") << "0.9999999999999" << "2" << "2E-13";
}
// clang-format on

void Tst_Form1::calculate()
{
    QFETCH(QString, p);
    QFETCH(QString, df);
    QFETCH(QString, result);

    Enter_Inputs(p, df);
    Box_Watcher watch;
    QTest::mouseClick(form->CalcButton, Qt::LeftButton);
    QCOMPARE(watch.boxes.size(), 0);
    QCOMPARE(form->MsgLabel->text(), Prefix + result);
}

// Rows of a data table stay one to a line.
// clang-format off
void Tst_Form1::refused_input_data()
{
    QTest::addColumn<QString>("p");
    QTest::addColumn<QString>("df");

    QTest::newRow("p 0") << "0" << "1";
    QTest::newRow("p 1") << "1" << "1";
    QTest::newRow("p 1.5") << "1.5" << "1";
    QTest::newRow("p -0.1") << "-0.1" << "1";
    QTest::newRow("p empty") << "" << "1";
    QTest::newRow("p abc") << "abc" << "1";
    QTest::newRow("p E5") << "E5" << "1";
    QTest::newRow("p full-width") << "０．０５" << "1";
    QTest::newRow("df 0") << "0.05" << "0";
    QTest::newRow("df -3") << "0.05" << "-3";
    QTest::newRow("df 2.5") << "0.05" << "2.5";
    QTest::newRow("df empty") << "0.05" << "";
    QTest::newRow("df trailing space") << "0.05" << "10 ";
}
// clang-format on

void Tst_Form1::refused_input()
{
    QFETCH(QString, p);
    QFETCH(QString, df);

    // A result first, so that an unchanged label is not just the prompt.
    Enter_Inputs(QStringLiteral("0.05"), QStringLiteral("1"));
    QTest::mouseClick(form->CalcButton, Qt::LeftButton);
    const QString before = form->MsgLabel->text();
    QCOMPARE(before, Prefix + "3.84145882");

    Enter_Inputs(p, df);
    Box_Watcher watch;
    QTest::mouseClick(form->CalcButton, Qt::LeftButton);
    QCOMPARE(watch.boxes.size(), 1);
    Verify_Box(watch.boxes.first(), QMessageBox::NoIcon, Input_Fault);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(form->MsgLabel->text(), before);
    QCOMPARE(form->Edit1->text(), p);
    QCOMPARE(form->DFEdit->text(), df);
}

// Rows of a data table stay one to a line.
// clang-format off
void Tst_Form1::message_box_keys_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Return") << Qt::Key_Return;
    QTest::newRow("keypad Enter") << Qt::Key_Enter;
    QTest::newRow("Esc") << Qt::Key_Escape;
}
// clang-format on

void Tst_Form1::message_box_keys()
{
    QFETCH(Qt::Key, key);
    Enter_Inputs(QStringLiteral("abc"), QStringLiteral("1"));
    Box_Watcher watch(key);
    QTest::mouseClick(form->CalcButton, Qt::LeftButton);
    QCOMPARE(watch.boxes.size(), 1);
    QVERIFY(watch.boxes.first().closed_by_key);
    QCOMPARE(watch.boxes.first().clicked, QStringLiteral("OK"));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void Tst_Form1::overflow_report()
{
    Enter_Inputs(QStringLiteral("0.05"), QStringLiteral("4000"));
    {
        Box_Watcher watch;
        QTest::mouseClick(form->CalcButton, Qt::LeftButton);
        QCOMPARE(watch.boxes.size(), 1);
        Verify_Box(watch.boxes.first(), QMessageBox::Critical,
                   QStringLiteral("Floating point overflow."));
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(form->MsgLabel->text(), Prompt);
    QVERIFY(form->isVisible());

    // The window is usable again and the next calculation runs normally.
    Enter_Inputs(QStringLiteral("0.05"), QStringLiteral("1"));
    Box_Watcher watch;
    QTest::mouseClick(form->CalcButton, Qt::LeftButton);
    QCOMPARE(watch.boxes.size(), 0);
    QCOMPARE(form->MsgLabel->text(), Prefix + "3.84145882");
}

// Rows of a data table stay one to a line.
// clang-format off
void Tst_Form1::locale_separator_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("p");
    QTest::addColumn<QString>("result");  // empty: the input message

    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("Japanese 0.05") << japanese << "0.05" << "3.84145882";
    QTest::newRow("Japanese refuses 0,05") << japanese << "0,05" << "";
    QTest::newRow("German 0,05") << german << "0,05" << "3,84145882";
    QTest::newRow("German 0,999: scientific") << german << "0,999" << "1,57079715E-6";
    QTest::newRow("German refuses 0.05") << german << "0.05" << "";
}
// clang-format on

void Tst_Form1::locale_separator()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, p);
    QFETCH(QString, result);

    QLocale::setDefault(locale);
    Enter_Inputs(p, QStringLiteral("1"));
    Box_Watcher watch;
    QTest::mouseClick(form->CalcButton, Qt::LeftButton);
    if (result.isEmpty()) {
        QCOMPARE(watch.boxes.size(), 1);
        QCOMPARE(watch.boxes.first().text, Input_Fault);
        QCOMPARE(form->MsgLabel->text(), Prompt);
    } else {
        QCOMPARE(watch.boxes.size(), 0);
        QCOMPARE(form->MsgLabel->text(), Prefix + result);
    }
}

void Tst_Form1::tab_order()
{
    Type(form->Edit1, QStringLiteral("0.05"));
    Type(form->DFEdit, QStringLiteral("1"));
    QCOMPARE(QApplication::focusWidget(), form->Edit1);
    QVERIFY(!form->Edit1->hasSelectedText());

    const QList<QWidget*> forward{form->CalcButton, form->CloseButton, form->DFEdit, form->Edit1};
    for (QWidget* next : forward) {
        Press(form.get(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    // Entered by keyboard, an edit box selects all it holds.
    QCOMPARE(form->Edit1->selectedText(), QStringLiteral("0.05"));

    const QList<QWidget*> backward{form->DFEdit, form->CloseButton, form->CalcButton, form->Edit1};
    for (QWidget* next : backward) {
        Press(form.get(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), next);
        if (next == form->DFEdit)
            QCOMPARE(form->DFEdit->selectedText(), QStringLiteral("1"));
    }
}

void Tst_Form1::enter_and_escape()
{
    Enter_Inputs(QStringLiteral("0.05"), QStringLiteral("1"));
    Box_Watcher watch;

    // In an edit box Enter and Esc do nothing.
    for (QLineEdit* edit : {form->Edit1, form->DFEdit}) {
        edit->setFocus(Qt::MouseFocusReason);
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            Press(form.get(), key);
    }
    QCOMPARE(form->MsgLabel->text(), Prompt);

    // On the focused button Enter calculates from the current texts.
    form->Edit1->setFocus(Qt::MouseFocusReason);
    Press(form.get(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->CalcButton);
    Press(form.get(), Qt::Key_Return);
    QCOMPARE(form->MsgLabel->text(), Prefix + "3.84145882");
    form->Edit1->setText(QStringLiteral("0.01"));
    Press(form.get(), Qt::Key_Enter);
    QCOMPARE(form->MsgLabel->text(), Prefix + "6.6348966");
    Press(form.get(), Qt::Key_Escape);
    QVERIFY(form->isVisible());

    // A click gives the button the focus, so Enter then repeats the command.
    form->Edit1->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(form->CalcButton, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), form->CalcButton);
    form->Edit1->setText(QStringLiteral("0.05"));
    Press(form.get(), Qt::Key_Return);
    QCOMPARE(form->MsgLabel->text(), Prefix + "3.84145882");

    QCOMPARE(watch.boxes.size(), 0);
}

void Tst_Form1::label_sizes_itself()
{
    const QRect prompt = form->MsgLabel->geometry();
    Enter_Inputs(QStringLiteral("0.05"), QStringLiteral("1"));
    QTest::mouseClick(form->CalcButton, Qt::LeftButton);
    QCOMPARE(form->MsgLabel->text(), Prefix + "3.84145882");
    const QRect result = form->MsgLabel->geometry();
    QCOMPARE(result.topLeft(), QPoint(80, 48));
    QCOMPARE(result.topLeft(), prompt.topLeft());
    QVERIFY2(result.width() < prompt.width(), "the label did not shrink to the result");
    QCOMPARE(result.size(), form->MsgLabel->sizeHint());
}

void Tst_Form1::accessible_names()
{
    QCOMPARE(Accessible_Name(form->Edit1), QStringLiteral("上側確率 p ="));
    QCOMPARE(Accessible_Name(form->DFEdit), QStringLiteral("df ="));
    QCOMPARE(Accessible_Name(form->CalcButton), QStringLiteral("計\u3000算"));
    QCOMPARE(Accessible_Name(form->CloseButton), QStringLiteral("閉じる"));
    QCOMPARE(Accessible_Name(form->MsgLabel), Prompt);
    Enter_Inputs(QStringLiteral("0.05"), QStringLiteral("1"));
    QTest::mouseClick(form->CalcButton, Qt::LeftButton);
    QCOMPARE(Accessible_Name(form->MsgLabel), Prefix + "3.84145882");
}

void Tst_Form1::scroll_bars()
{
    auto* scroller = form->findChild<QScrollArea*>();
    QVERIFY(scroller != nullptr);
    QVERIFY(!scroller->horizontalScrollBar()->isVisible());
    QVERIFY(!scroller->verticalScrollBar()->isVisible());

    form->resize(300, 150);
    QTRY_VERIFY(scroller->horizontalScrollBar()->isVisible());
    QVERIFY(scroller->verticalScrollBar()->isVisible());
    // Scrolled to the far corner, the controls move with the sheet and the
    // Close button comes into view.
    scroller->horizontalScrollBar()->setValue(scroller->horizontalScrollBar()->maximum());
    scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
    const QPoint close_at = form->CloseButton->mapTo(form.get(), QPoint(0, 0));
    QVERIFY(close_at.x() < 320 && close_at.y() < 216);
    QVERIFY(QRect(QPoint(0, 0), scroller->viewport()->size())
                .contains(QRect(form->CloseButton->mapTo(scroller->viewport(), QPoint(0, 0)),
                                form->CloseButton->size())));

    form->resize(513, 272);
    QTRY_VERIFY(!scroller->horizontalScrollBar()->isVisible());
    QVERIFY(!scroller->verticalScrollBar()->isVisible());
    QCOMPARE(form->CloseButton->mapTo(form.get(), QPoint(0, 0)), QPoint(320, 216));
}

void Tst_Form1::copy_with_ctrl_c()
{
    Enter_Inputs(QStringLiteral("0.05"), QStringLiteral("1"));
    QTest::mouseClick(form->CalcButton, Qt::LeftButton);
    const QString result = Prefix + "3.84145882";
    QCOMPARE(form->MsgLabel->text(), result);
    const QRect place = form->MsgLabel->geometry();
    QGuiApplication::clipboard()->clear();

    Select_By_Mouse(form->MsgLabel);
    QCOMPARE(form->MsgLabel->selectedText(), result);
    QCOMPARE(QApplication::focusWidget(), form->MsgLabel);
    Press(form.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), result);
    QCOMPARE(form->MsgLabel->text(), result);
    QCOMPARE(form->MsgLabel->geometry(), place);
}

void Tst_Form1::copy_from_context_menu()
{
    const QString copy_text = QStringLiteral("コピー(&C)");
    const QString select_all_text = QStringLiteral("すべて選択(&A)");
    Enter_Inputs(QStringLiteral("0.999"), QStringLiteral("1"));
    QTest::mouseClick(form->CalcButton, Qt::LeftButton);
    const QString result = Prefix + "1.57079715E-6";
    QCOMPARE(form->MsgLabel->text(), result);
    QGuiApplication::clipboard()->clear();

    // Nothing selected: Copy is offered but disabled; Select All selects it all.
    QPointer<QMenu> menu = Open_Context_Menu(form.get(), form->MsgLabel);
    QVERIFY(menu != nullptr);
    QAction* copy = Menu_Action(menu, copy_text);
    QVERIFY(copy != nullptr);
    QVERIFY(!copy->isEnabled());
    QAction* select_all = Menu_Action(menu, select_all_text);
    QVERIFY(select_all != nullptr);
    Click_Action(menu, select_all);
    QTRY_VERIFY(menu == nullptr);
    QCOMPARE(form->MsgLabel->selectedText(), result);

    menu = Open_Context_Menu(form.get(), form->MsgLabel);
    QVERIFY(menu != nullptr);
    copy = Menu_Action(menu, copy_text);
    QVERIFY(copy != nullptr);
    QVERIFY(copy->isEnabled());
    QCOMPARE(copy->shortcut(), QKeySequence(QKeySequence::Copy));
    Click_Action(menu, copy);
    QCOMPARE(QGuiApplication::clipboard()->text(), result);
    QTRY_VERIFY(menu == nullptr);
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
}

static Extended Identity(Extended x) { return x; }

void Tst_Form1::bisection_host()
{
    // Both ends of [1, 2] lie above the target 0: the solver tells the user,
    // asks the application to end, and still returns a value; the event
    // loop ends only after that.
    Box_Watcher watch;
    bool returned = false;
    QTimer::singleShot(0, qApp, [&] {
        Extended root = 0;
        Bisection(Identity, root, +1, 0.0L, 1.0L, 2.0L, 1e-12L);
        returned = root >= 1 && root <= 2;
    });
    Loop_Guard guard;
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(returned);
    QCOMPARE(watch.boxes.size(), 1);
    Verify_Box(watch.boxes.first(), QMessageBox::NoIcon,
               QStringLiteral("上限と下限の組み合わせが不適切です。"));
}

// Rows of a data table stay one to a line.
// clang-format off
void Tst_Form1::closing_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("click on CloseButton") << 0;
    QTest::newRow("Enter on CloseButton") << 1;
    QTest::newRow("the window's close box") << 2;
}
// clang-format on

void Tst_Form1::closing()
{
    QFETCH(int, how);
    QSignalSpy last_closed(qApp, &QGuiApplication::lastWindowClosed);
    QTimer::singleShot(0, form.get(), [this, how] {
        switch (how) {
        case 0:
            QTest::mouseClick(form->CloseButton, Qt::LeftButton);
            break;
        case 1:
            form->CloseButton->setFocus(Qt::TabFocusReason);
            Press(form.get(), Qt::Key_Return);
            break;
        default:
            // What a window manager's close box sends: a close request to
            // the platform window.
            form->windowHandle()->close();
            break;
        }
    });
    Loop_Guard guard;
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!form->isVisible());
    QCOMPARE(last_closed.count(), 1);
}

QTEST_MAIN(Tst_Form1)
#include "tst_form1.moc"
