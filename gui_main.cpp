// The program's windows and pictures, started by the command (main.cpp)
// with the arguments it was given, its own name first: without arguments
// the calculator, with --distribution alone the distribution window, with
// --plot a command that also draws its answer; the tests from counts too,
// and any other command as the command answers it. Only this executable
// loads the toolkit's GUI libraries, and Arb for the tests from counts.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QByteArray>
#include <QGuiApplication>
#include <QString>

#include "answer_stream.h"
#include "app.h"
#include "command_line.h"
#include "distribution_window.h"
#include "form1.h"
#include "plot_file.h"
#include "program_start.h"
#include "test_commands.h"

namespace {

// A test from counts, or any other command.
int Run_Any_Command(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                    std::ostream& err, const Plot_Writer& plot = {})
{
    if (const std::optional<int> status = Run_Test_Command(arguments, in, out, err))
        return *status;
    return Run_Command_Line(arguments, in, out, err, plot);
}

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

// Drawing fails in ways the toolkit and the font library do not all report:
// without descriptors to spare the fonts are not opened and the picture is
// drawn without its text; with little address space left a failed
// allocation inside the font library ends the program with SIGSEGV. Before
// anything is computed the picture's needs are asked of the system: a few
// descriptors (the platform plugin, the font configuration and a font file,
// each open for a moment; six where three are enough) and 20 MB of address
// space (the fonts mapped and the image; the painting takes about 10 MB).
// Returns "" or the system's reason.
std::string Drawing_Resources_Missing()
{
    constexpr int Descriptors = 6;
    int fds[Descriptors];
    int got = 0;
    int error = 0;
    for (; got < Descriptors; ++got) {
        fds[got] = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
        if (fds[got] < 0) {
            error = errno;
            break;
        }
    }
    for (int i = 0; i < got; ++i)
        ::close(fds[i]);
    if (error != 0)
        return std::strerror(error);

    constexpr std::size_t Space = std::size_t{20} << 20;
    void* block = ::mmap(nullptr, Space, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED)
        return std::strerror(errno);
    ::munmap(block, Space);
    return {};
}

// Messages of picture mode. Qt's notes on the session it finds (no
// XDG_RUNTIME_DIR, say) are not for the reader of a command. A fatal one
// (no platform plugin could be loaded) ends the program with one line,
// the plugin loader's reason where it gave one, and status 1 instead of an
// abort.
std::string Plot_Loader_Reason;

void Plot_Message(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const std::string category = context.category != nullptr ? context.category : "";
    if (type == QtWarningMsg && Plot_Loader_Reason.empty() && category == "qt.core.plugin.loader" &&
        text.contains(QLatin1String("offscreen")))
        Plot_Loader_Reason = text.toLocal8Bit().toStdString();
    if (type == QtFatalMsg) {
        const std::string reason = !Plot_Loader_Reason.empty()
                                       ? Plot_Loader_Reason
                                       : text.section(u'\n', 0, 0).toLocal8Bit().toStdString();
        std::fprintf(stderr, "chisquare: 図を描けません (%s)\n", reason.c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (type == QtCriticalMsg)
        std::fprintf(stderr, "chisquare: %s\n", text.toLocal8Bit().constData());
}

// A command that also draws its answer: the picture needs fonts and a paint
// engine but no display, which the offscreen platform gives.
int Run_Plotting_Command(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(Plot_Message);
    const std::string missing = Drawing_Resources_Missing();
    if (!missing.empty()) {
        std::fprintf(stderr, "chisquare: 図を描けません (%s)\n", missing.c_str());
        return 1;
    }
    try {
        Fixed_Arguments fixed(argv[0]);
        const QGuiApplication app(fixed.argc, fixed.argv);
        Plot_Writer writer;
        writer.check = [](const std::string& path) {
            return Check_Plot_Path(QString::fromStdString(path)).toStdString();
        };
        writer.write = [](const Plot_Request& request, const std::string& path) {
            const Density_Picture picture{request.df, request.region, request.a, request.b};
            return Write_Plot_File(picture, QString::fromStdString(path)).toStdString();
        };
        return Run_Any_Command(Arguments(argc, argv), std::cin, std::cout, std::cerr, writer);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "chisquare: %s\n", std::strerror(ENOMEM));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "chisquare: %s\n", e.what());
    }
    return 1;
}

}  // namespace

int main(int argc, char* argv[])
{
    Occupy_Closed_Standard_Streams();
    if (argc <= 1)
        return Run_Window(argc, argv, false);
    if (argc == 2 && std::string_view(argv[1]) == "--distribution")
        return Run_Window(argc, argv, true);
    const std::vector<std::string> arguments = Arguments(argc, argv);
    if (Wants_Plot(arguments))
        return Run_Plotting_Command(argc, argv);
    // Anything else is answered as the command answers it, with the same
    // streams; the C library's locale as the toolkit would set it.
    std::setlocale(LC_ALL, "");
    Answer_Streams streams;
    return streams.Finish(Run_Any_Command(arguments, streams.in, streams.out, streams.err));
}
