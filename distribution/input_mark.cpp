#include "input_mark.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPalette>
#include <QStyle>

namespace {

// Sends Enter on as Tab: the focus chain of the window, among the widgets
// shown, is the same for both.
class Enter_Filter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (auto* combo = qobject_cast<QComboBox*>(widget);
            combo != nullptr && combo->view() != nullptr && combo->view()->isVisible())
            return false;
        // Exactly what Tab does: the widget's own handling of the key.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &tab);
        return true;
    }
};

}  // namespace

void Mark_Input(QLineEdit* edit, bool refused, const QString& why)
{
    edit->setProperty("refused", refused);
    edit->setToolTip(why);
    edit->setAccessibleDescription(why);
    const QPalette standard = edit->style()->standardPalette();
    QPalette pal = edit->palette();
    // A box that only shows an answer has the window's background, as a
    // label would.
    pal.setColor(QPalette::Base, refused              ? QColor(0xff, 0xe0, 0xe0)
                                 : edit->isReadOnly() ? standard.color(QPalette::Window)
                                                      : standard.color(QPalette::Base));
    edit->setPalette(pal);
}

void Set_Status(QLabel* status, const QString& text)
{
    if (status->text() == text && status->accessibleDescription() == text)
        return;
    status->setText(text);
    // setAccessibleDescription announces the change itself; the name
    // change tells readers that follow a label's name rather than its
    // description.
    status->setAccessibleDescription(text);
    QAccessibleEvent changed(status, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

QString Full_Width_Hint(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Full-width ASCII forms (digits, signs, ".", ",", "E") and the
        // ideographic space.
        if ((u >= 0xFF01 && u <= 0xFF5E) || u == 0x3000)
            return QStringLiteral("全角の文字があります。半角で入力してください");
    }
    return {};
}

void Move_On_Enter(QWidget* widget) { widget->installEventFilter(new Enter_Filter(widget)); }
