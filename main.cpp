// The program: with arguments the command line, which needs no display and
// maps neither the toolkit nor Arb (the arbiter's module is opened only for
// a question that needs it, arbiter_loader.h); without arguments the
// calculator window, with --distribution alone the distribution window,
// with --plot a command that also draws its answer, and the tests from
// counts (--test, --gof, --variance), which the windows' own executable
// (gui_main.cpp) does: this one runs it in its place, with the same
// arguments and the same name, so that the window's title is still this
// program's file name.
#include <limits.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "answer_stream.h"
#include "arbiter_loader.h"
#include "command_line.h"
#include "program_start.h"
#include "test_commands.h"

#ifndef CHISQUARE_GUI_FROM_BINDIR
#define CHISQUARE_GUI_FROM_BINDIR "../lib/chisquare/chisquare-gui"
#endif

namespace {

// The windows' program maps its libraries (Qt's, the fonts', X's: 92 MiB
// on Debian 12 with Qt 6.4) before its first instruction, and a picture
// asks for 20 MB more. Under a smaller limit on the address space the
// dynamic loader would end it with a message of its own and status 127;
// it is not started then, and the reason is the system's for too little
// memory.
constexpr rlim_t Windows_Address_Space = rlim_t{112} << 20;

bool Address_Space_Too_Small()
{
    rlimit limit{};
    return ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
           limit.rlim_cur < Windows_Address_Space;
}

// The windows' executable, found from this one's own path: where it is
// installed (lib/chisquare/ beside bin/), else beside this one, as in the
// build tree. Returns only if neither can be run, with the reason in
// message (the first path's, unless the second exists and fails otherwise).
void Run_Windows_Program(char* argv[], std::string& message)
{
    if (Address_Space_Too_Small()) {
        message = std::strerror(ENOMEM);
        return;
    }
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n < 0) {
        message = std::string("/proc/self/exe: ") + std::strerror(errno);
        return;
    }
    std::string folder(self, static_cast<std::size_t>(n));
    folder.erase(folder.rfind('/') + 1);
    const std::string paths[] = {folder + CHISQUARE_GUI_FROM_BINDIR, folder + "chisquare-gui"};
    for (const std::string& path : paths) {
        ::execv(path.c_str(), argv);
        if (message.empty() || errno != ENOENT)
            message = path + ": " + std::strerror(errno);
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    Occupy_Closed_Standard_Streams();
    const bool window = argc <= 1 || (argc == 2 && std::string_view(argv[1]) == "--distribution");
    const std::vector<std::string> arguments = Arguments(argc, argv);
    const bool plot = !window && Wants_Plot(arguments);
    const bool test = !window && !plot && Is_Test_Command(arguments);
    if (window || plot || test) {
        std::string reason;
        Run_Windows_Program(argv, reason);
        std::fprintf(stderr, "chisquare: %s (%s)\n",
                     window ? "ウィンドウを開けません"
                     : plot ? "図を描けません"
                            : "検定を実行できません",
                     reason.c_str());
        return 1;
    }
    // The C library's locale as the windows' program sets it (its messages,
    // strerror's reasons); numbers are read and written by the command line's
    // own rules.
    std::setlocale(LC_ALL, "");
    Answer_Streams streams;
    int status = 1;
    try {
        status = Run_Command_Line(arguments, streams.in, streams.out, streams.err);
    } catch (const Arbiter_Unavailable& e) {
        streams.err << "chisquare: " << e.what() << '\n' << std::flush;
    }
    return streams.Finish(status);
}
