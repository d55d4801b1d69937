#include "app.h"

#include <exception>

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QString>
#include <QTranslator>
#include <QWindow>

#include "messages.h"
#include "solver.h"

namespace {

// The one kind of message box the program shows: modal, centred on the
// screen (not on the window), one "OK" button as both default and escape
// button, so Enter and Esc press it.
class Message_Box : public QMessageBox {
public:
    Message_Box(QMessageBox::Icon icon, const QString& text)
        : QMessageBox(icon, Application_Title(), text, QMessageBox::NoButton)
    {
        setWindowModality(Qt::ApplicationModal);
        // Our own text rather than the standard Ok button, whose caption
        // would follow Qt's translations.
        QPushButton* ok = addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        setDefaultButton(ok);
        setEscapeButton(ok);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        // The base class gives the box its final size and centres it on the
        // window it is transient for; we want the screen's centre instead.
        QMessageBox::showEvent(event);
        if (event->spontaneous() || windowHandle() == nullptr)
            return;
        const QWidget* active = QApplication::activeWindow();
        const QScreen* where = active != nullptr ? active->screen() : screen();
        const QRect desk = where->availableGeometry();
        // A box not yet framed has no frame margins of its own; the main
        // window's, from the same window manager, stand in for them.
        const QMargins own = windowHandle()->frameMargins();
        QMargins frame = own;
        if (frame.isNull() && active != nullptr && active->windowHandle() != nullptr)
            frame = active->windowHandle()->frameMargins();
        const QSize outer = size().grownBy(frame);
        const QPoint frame_pos(desk.x() + (desk.width() - outer.width()) / 2,
                               desk.y() + (desk.height() - outer.height()) / 2);
        // Until the box is framed, move() places its client area.
        move(own.isNull() ? frame_pos + QPoint(frame.left(), frame.top()) : frame_pos);
    }
};

}  // namespace

QString App_Title(const QString& program_path)
{
    QString name = QFileInfo(program_path).fileName();
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    const qsizetype first = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(first) + name.mid(first).toLower();
}

void Init_Application(const QString& program_path)
{
    // The application name, not the display name: Qt would append a display
    // name to the window's caption, which must stay the form's own.
    QCoreApplication::setApplicationName(App_Title(program_path));
    Set_Bisection_Host({
        [](const std::string& text) { Show_Message(QString::fromStdString(text)); },
        // Queued, so the running command still completes and writes its
        // result before the event loop ends.
        [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); },
    });
}

bool Install_Qt_Translations(QCoreApplication& app)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qt" is the catalogue that pulls in each module's; a system with the
    // base module's alone has "qtbase".
    for (const char* name : {"qt", "qtbase"}) {
        auto* translator = new QTranslator(&app);
        if (translator->load(QLocale::system(), QLatin1String(name), QStringLiteral("_"), folder)) {
            app.installTranslator(translator);
            return true;
        }
        delete translator;
    }
    return false;
}

QString Application_Title() { return QCoreApplication::applicationName(); }

void Show_Message(const QString& text)
{
    Message_Box box(QMessageBox::NoIcon, text);
    box.exec();
}

QString Error_Report_Text(const QString& message)
{
    return QString::fromStdString(Error_Report_Text(message.toStdString()));
}

void Show_Error_Report(const QString& message)
{
    Message_Box box(QMessageBox::Critical, Error_Report_Text(message));
    box.exec();
}

void Run_Handler(const std::function<void()>& handler) noexcept
{
    try {
        handler();
    } catch (const std::exception& e) {
        Show_Error_Report(QString::fromUtf8(e.what()));
    } catch (...) {
        Show_Error_Report(QStringLiteral("Unknown error"));
    }
}

std::string Decimal_Separator() { return QLocale().decimalPoint().toStdString(); }
