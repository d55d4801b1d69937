// One program, two faces: without arguments the window (with --distribution
// alone the distribution window), with arguments the command line, which
// needs no display and starts no GUI application.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>
#include <QStringList>

#include "app.h"
#include "command_line.h"
#include "distribution_window.h"
#include "form1.h"
#include "plot_file.h"

namespace {

// A message Qt gave while the application connected to its display.
struct Held_Message {
    QtMsgType type;
    std::string category;
    std::string file;
    std::string function;
    int line;
    QByteArray text;
};

std::vector<Held_Message> Held;

// Qt ends the program with a fatal message, and a core dump, when its
// platform plugin cannot start: no display, a display where no server runs,
// a plugin that is not installed. Until the application is constructed its
// messages are held back; the fatal one ends the program instead with one
// line that says why and status 1. Qt's own reason is the plugin's first
// warning, else the first line of the fatal message.
void Hold_Message(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        QString reason = text.section(u'\n', 0, 0);
        for (const Held_Message& m : Held)
            if (m.category.starts_with("qt.qpa") && m.type != QtDebugMsg) {
                reason = QString::fromLocal8Bit(m.text);
                break;
            }
        std::fprintf(stderr, "chisquare: ウィンドウを開けません (%s)\n",
                     reason.trimmed().toLocal8Bit().constData());
        std::fflush(stderr);
        std::_Exit(1);
    }
    Held.push_back({type, context.category != nullptr ? context.category : "",
                    context.file != nullptr ? context.file : "",
                    context.function != nullptr ? context.function : "", context.line,
                    text.toLocal8Bit()});
}

// Once a window can open, the held messages are given as they would have been.
void Release_Held_Messages()
{
    for (const Held_Message& m : Held) {
        const QMessageLogger log(m.file.c_str(), m.line, m.function.c_str(), m.category.c_str());
        switch (m.type) {
        case QtDebugMsg:
            log.debug("%s", m.text.constData());
            break;
        case QtInfoMsg:
            log.info("%s", m.text.constData());
            break;
        case QtWarningMsg:
            log.warning("%s", m.text.constData());
            break;
        default:
            log.critical("%s", m.text.constData());
            break;
        }
    }
    Held.clear();
}

// The calculator, or with distribution the distribution window.
int Run_Window(int argc, char* argv[], bool distribution)
{
    const QtMessageHandler previous = qInstallMessageHandler(Hold_Message);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    Release_Held_Messages();

    Init_Application(QString::fromLocal8Bit(argv[0]));
    Install_Qt_Translations(app);
    if (distribution) {
        Distribution_Window window;
        window.show();
        return app.exec();
    }
    TForm1 Form1;
    Form1.show();
    return app.exec();
}

// A command that also draws its answer: the picture needs fonts and a paint
// engine but no display, which the offscreen platform gives.
int Run_Plotting_Command(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Standard error is the command's own: Qt's notes on the session it
    // finds (no XDG_RUNTIME_DIR, say) are not for its reader.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "chisquare: %s\n", text.toLocal8Bit().constData());
    });
    const QGuiApplication app(argc, argv);
    const Plot_Writer writer = [](const Plot_Request& request, const std::string& path) {
        Region region = Region::Upper;
        if (request.region == Plot_Request::Region::Lower)
            region = Region::Lower;
        else if (request.region == Plot_Request::Region::Two_Sided)
            region = Region::Two_Sided;
        const Density_Picture picture{request.df, region, request.a, request.b};
        return Write_Plot_File(picture, QString::fromStdString(path)).toStdString();
    };
    return Run_Command_Line(QCoreApplication::arguments(), std::cin, std::cout, std::cerr, writer);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc <= 1)
        return Run_Window(argc, argv, false);
    if (argc == 2 && std::string_view(argv[1]) == "--distribution")
        return Run_Window(argc, argv, true);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (Wants_Plot(arguments))
        return Run_Plotting_Command(argc, argv);
    const QCoreApplication app(argc, argv);
    return Run_Command_Line(QCoreApplication::arguments(), std::cin, std::cout, std::cerr);
}
