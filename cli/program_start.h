// What both of the program's executables do first: the standard streams
// made safe to use, and the arguments as the command line and the toolkit
// take them. Plain C++ and the C library: the command includes it too.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

// A standard stream the program was started without (`>&-`) must not be
// taken by the first descriptor the program or the toolkit opens itself: an
// answer would go into it, or be lost. Each closed one of 0, 1 and 2 gets
// /dev/null opened the other way round, standard input for writing and the
// outputs for reading, so that the descriptor stays taken and every read or
// write on it still fails with EBADF, "Bad file descriptor", as on a closed
// one. Descriptors survive exec: the program the command starts for its
// windows inherits them so.
inline void Occupy_Closed_Standard_Streams()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free descriptor, which is fd: those below are open.
        const int got = ::open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY));
        if (got >= 0 && got != fd) {
            ::dup2(got, fd);
            ::close(got);
        }
    }
}

// The toolkit's application object reads options of its own from the
// arguments it is given (-platform, -reverse, -style, ...). The command line
// is the program's alone: the object gets the program's name and nothing
// else, and the arguments are read from argv.
struct Fixed_Arguments {
    explicit Fixed_Arguments(const char* program) : name(program), argv{name.data(), nullptr} {}
    Fixed_Arguments(const Fixed_Arguments&) = delete;
    Fixed_Arguments& operator=(const Fixed_Arguments&) = delete;
    std::string name;
    int argc = 1;
    char* argv[2];
};

// The arguments as the command line reads them, the program's path first,
// each as the bytes it was given.
inline std::vector<std::string> Arguments(int argc, char* argv[])
{
    return std::vector<std::string>(argv, argv + argc);
}
