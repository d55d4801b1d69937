#include "answer_stream.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ios>
#include <string>
#include <system_error>

namespace {

// True when a read of fd would return at once with data, or with an error
// that the read should report: poll's POLLIN. A pipe whose writer has gone
// and that holds nothing gives POLLHUP alone: nothing more is coming.
bool Ready_Now(int fd)
{
    pollfd p{fd, POLLIN, 0};
    int n;
    do
        n = ::poll(&p, 1, 0);
    while (n < 0 && errno == EINTR);
    return n > 0 && (p.revents & POLLIN) != 0;
}

// Writes all n bytes; false with errno set when a write fails.
bool Write_All(int fd, const char* data, std::size_t n)
{
    while (n > 0) {
        const ssize_t done = ::write(fd, data, n);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += done;
        n -= static_cast<std::size_t>(done);
    }
    return true;
}

// A failed read, for the istream to turn into badbit.
class Read_Failed : public std::ios_base::failure {
public:
    explicit Read_Failed(int error)
        : std::ios_base::failure(std::strerror(error),
                                 std::error_code(error, std::generic_category()))
    {
    }
};

}  // namespace

Input_Buffer::Input_Buffer(int fd, Answer_Buffer* answers)
    : fd_(fd), answers_(answers), block_(Answer_Buffer::Block)
{
    setg(block_.data(), block_.data(), block_.data());
}

bool Input_Buffer::Input_Waiting()
{
    if (gptr() < egptr())
        return true;
    return !at_end_ && Ready_Now(fd_);
}

Input_Buffer::int_type Input_Buffer::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (at_end_)
        return traits_type::eof();
    started_ = true;
    // The read may wait for the writer, who may in turn wait for the
    // answers to what it has sent: those go first. A write that fails is
    // kept and reported at the next answer, or at the end.
    if (answers_ != nullptr && answers_->Holding() && !Ready_Now(fd_))
        answers_->Write_Held();
    ssize_t n;
    do
        n = ::read(fd_, block_.data(), block_.size());
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        const int error = errno;
        Read_Failed failure(error);
        errno = error;
        throw failure;
    }
    if (n == 0) {
        at_end_ = true;
        return traits_type::eof();
    }
    setg(block_.data(), block_.data(), block_.data() + n);
    return traits_type::to_int_type(*gptr());
}

std::streamsize Input_Buffer::showmanyc() { return at_end_ ? -1 : 0; }

Answer_Buffer::Answer_Buffer(int fd) : fd_(fd), block_(Block)
{
    setp(block_.data(), block_.data() + block_.size());
}

bool Answer_Buffer::Write_Held()
{
    if (failed_errno_ == 0 && !Write_All(fd_, pbase(), static_cast<std::size_t>(pptr() - pbase())))
        failed_errno_ = errno != 0 ? errno : EIO;
    setp(block_.data(), block_.data() + block_.size());
    if (failed_errno_ != 0) {
        errno = failed_errno_;
        return false;
    }
    return true;
}

Answer_Buffer::int_type Answer_Buffer::overflow(int_type c)
{
    if (!Write_Held())
        return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int Answer_Buffer::sync()
{
    if (failed_errno_ != 0) {
        errno = failed_errno_;
        return -1;
    }
    // Only a command that reads its input waits for it; the answers of one
    // that does not (a value, a table) go out as they are flushed.
    if (input_ != nullptr && input_->Started() && input_->Input_Waiting() && pptr() < epptr())
        return 0;
    return Write_Held() ? 0 : -1;
}

Message_Buffer::int_type Message_Buffer::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

std::streamsize Message_Buffer::xsputn(const char* s, std::streamsize n)
{
    // A failed write of the answers is the answers' to report.
    const int saved = errno;
    answers_.Write_Held();
    errno = saved;
    return Write_All(fd_, s, static_cast<std::size_t>(n)) ? n : 0;
}

Answer_Streams::Answer_Streams()
    : answer_buffer_(1),
      input_buffer_(0, &answer_buffer_),
      message_buffer_(2, answer_buffer_),
      in(&input_buffer_),
      out(&answer_buffer_),
      err(&message_buffer_)
{
    answer_buffer_.Set_Input(&input_buffer_);
}

Answer_Streams::~Answer_Streams() { answer_buffer_.Write_Held(); }

int Answer_Streams::Finish(int status)
{
    if (answer_buffer_.Write_Held())
        return status;
    // Seen by the command line at a flush of its own, the failure is
    // reported already.
    if (out.good()) {
        const std::string reason = std::strerror(errno);
        out.setstate(std::ios_base::badbit);
        err << "chisquare: " << reason << '\n' << std::flush;
    }
    return 1;
}
