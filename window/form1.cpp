#include "form1.h"

#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QRect>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>

#include "app.h"
#include "convert.h"
#include "critical_value.h"
#include "input_stage.h"
#include "messages.h"
#include "typed_number.h"
#include "window_label.h"

namespace {

// The window's designed outer size and place on the screen.
constexpr int Outer_Left = 192;
constexpr int Outer_Top = 107;
constexpr int Outer_Width = 529;
constexpr int Outer_Height = 311;
// Until a window manager reports its frame (and for good when there is
// none) the client area is the one the designed frame leaves inside
// 529 x 311: 8-pixel sizeable borders and a 23-pixel caption.
constexpr int Client_Width = 513;
constexpr int Client_Height = 272;

const QString Prompt_Text = QStringLiteral("pに値を設定して計算ボタンをクリックして下さい");
const QString Result_Prefix = QStringLiteral("     限界値 = ");

// The designed face is not on this system; IPA P Gothic is its proportional
// Japanese stand-in at the same pixel heights.
QFont Form_Font(int pixel_size)
{
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixel_size);
    return font;
}

QLabel* Make_Label(QWidget* sheet, const char* name, const QString& text, int left, int top)
{
    auto* label = new QLabel(text, sheet);
    label->setObjectName(QLatin1String(name));
    label->setFont(Form_Font(19));
    label->move(left, top);
    label->adjustSize();
    return label;
}

QLineEdit* Make_Edit(QWidget* sheet, const char* name, const QRect& where, const QLabel* caption)
{
    // A line edit entered by Tab or Shift+Tab selects its whole text.
    auto* edit = new QLineEdit(sheet);
    edit->setObjectName(QLatin1String(name));
    edit->setFont(Form_Font(19));
    edit->setGeometry(where);
    edit->setAccessibleName(caption->text().trimmed());
    return edit;
}

QPushButton* Make_Button(QWidget* sheet, const char* name, const QString& text, const QRect& where)
{
    auto* button = new QPushButton(text, sheet);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(where);
    // Outside a dialog this makes Enter and Return click the focused
    // button; it never makes a button the default one.
    button->setAutoDefault(true);
    return button;
}

// The label's text can be selected with the mouse and copied, by Ctrl+C or
// the context menu. Selectable by mouse alone, the label takes the focus on
// a click but is no stop in the tab order; its size and look stay those of
// the plain label. Its context menu is the program's own, in the window's
// language (Qt's would follow Qt's translations): Copy, enabled while text
// is selected, and Select All.
void Make_Copyable(QLabel* label)
{
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(label, &QWidget::customContextMenuRequested, label, [label](const QPoint& at) {
        auto* menu = new QMenu(label);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        QAction* copy = menu->addAction(QStringLiteral("コピー(&C)"), label, [label] {
            QGuiApplication::clipboard()->setText(label->selectedText());
        });
        copy->setShortcut(QKeySequence::Copy);
        copy->setEnabled(label->hasSelectedText());
        menu->addSeparator();
        menu->addAction(QStringLiteral("すべて選択(&A)"), label,
                        [label] { label->setSelection(0, int(label->text().size())); });
        menu->popup(label->mapToGlobal(at));
    });
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    setFont(Form_Font(12));
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);

    Scroller = new QScrollArea(this);
    Scroller->setFrameShape(QFrame::NoFrame);
    Scroller->setFocusPolicy(Qt::NoFocus);  // not a stop in the tab order
    Sheet = new QWidget;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Scroller);

    MsgLabel = Make_Label(Sheet, "MsgLabel", Prompt_Text, 80, 48);
    Make_Copyable(MsgLabel);
    Label2 = Make_Label(Sheet, "Label2", QStringLiteral("上側確率 p = "), 120, 96);
    Label1 = Make_Label(Sheet, "Label1", QStringLiteral("df = "), 192, 152);
    Edit1 = Make_Edit(Sheet, "Edit1", QRect(240, 96, 121, 27), Label2);
    CalcButton = Make_Button(Sheet, "CalcButton", QStringLiteral("計\u3000算"),
                             QRect(104, 216, 75, 25));
    CloseButton = Make_Button(Sheet, "CloseButton", QStringLiteral("閉じる"),
                              QRect(320, 216, 75, 25));
    DFEdit = Make_Edit(Sheet, "DFEdit", QRect(240, 152, 97, 27), Label1);
    Update_Sheet_Size();
    Scroller->setWidget(Sheet);

    setTabOrder(Edit1, CalcButton);
    setTabOrder(CalcButton, CloseButton);
    setTabOrder(CloseButton, DFEdit);
    setTabOrder(DFEdit, Edit1);
    Edit1->setFocus();

    // Exceptions must not cross Qt's event dispatch: each handler runs
    // inside Run_Handler, which reports what escapes it.
    connect(CalcButton, &QPushButton::clicked, this,
            [this] { Run_Handler([this] { CalcButtonClick(); }); });
    connect(CloseButton, &QPushButton::clicked, this,
            [this] { Run_Handler([this] { CloseButtonClick(); }); });

    move(Outer_Left, Outer_Top);
    resize(Client_Width, Client_Height);
}

void TForm1::CalcButtonClick()
{
    const std::string sep = Decimal_Separator();
    const auto input = Read_Input(Edit1->text().toStdString(), DFEdit->text().toStdString(), sep);
    if (!input) {
        Show_Message(QString::fromUtf8(Input_Fault_Text));
        return;
    }
    // Not caught here: an error of the calculation leaves the label as it
    // was and goes to the error report.
    const Extended x = Chi_Critical_Value(input->p);
    // The digits are those of the exact quantile of p as typed. The input
    // stage has read the text as 2^-65 < p < 1, so it is a decimal of that
    // size, which the exact reading takes too.
    const std::optional<Decimal> typed = Decimal_From_Text(Edit1->text().toStdString(), sep);
    const Label label = Window_Label(x, typed.value(), input->df);
    Set_Label_Text(MsgLabel, Result_Prefix + QString::fromStdString(Format_Label(label, sep)));
}

void TForm1::CloseButtonClick() { close(); }

void TForm1::Set_Label_Text(QLabel* label, const QString& text)
{
    // Labels size themselves to their text; left and top stay where they are.
    label->setText(text);
    label->adjustSize();
    Update_Sheet_Size();
}

void TForm1::Update_Sheet_Size()
{
    // The scroll range is the area the controls occupy, from the sheet's
    // origin to their right-most and lowest edges.
    QRect used;
    for (const QWidget* control :
         {static_cast<QWidget*>(MsgLabel), static_cast<QWidget*>(Label2),
          static_cast<QWidget*>(Label1), static_cast<QWidget*>(Edit1),
          static_cast<QWidget*>(CalcButton), static_cast<QWidget*>(CloseButton),
          static_cast<QWidget*>(DFEdit)})
        used |= control->geometry();
    Sheet->resize(used.x() + used.width(), used.y() + used.height());
}

bool TForm1::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::WindowActivate:
        Fit_Outer_Size();
        break;
    default:
        break;
    }
    return handled;
}

void TForm1::Fit_Outer_Size()
{
    // The frame's size is known only once a window manager has framed the
    // window; then the client area is set, once, so that the whole window
    // is 529 x 311. Without a frame the client size above stays.
    if (Outer_Size_Fitted || windowState() != Qt::WindowNoState)
        return;
    const QSize frame = frameGeometry().size() - size();
    if (frame.isNull())
        return;
    Outer_Size_Fitted = true;
    resize(Outer_Width - frame.width(), Outer_Height - frame.height());
}
