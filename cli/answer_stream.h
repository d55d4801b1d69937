// Standard input and output of the command line as streams of its own, so
// that answers reach a reader as soon as one waits for them and come in
// blocks when the input is already there:
//
//   Answer_Streams streams;
//   int status = Run_Command_Line(arguments, streams.in, streams.out, streams.err);
//   status = streams.Finish(status);
//
// The command line flushes after each answer. The flush writes only when no
// more input is waiting (none read ahead, none ready on descriptor 0) or
// the block is full; before the input is read where it would wait, whatever
// answers are held are written. Writes go straight to write(2), so that a
// failed one leaves its reason in errno for the command line's message, and
// a pipe closed by its reader ends the program by SIGPIPE as before.
#pragma once

#include <cstddef>
#include <istream>
#include <ostream>
#include <streambuf>
#include <vector>

class Answer_Buffer;

// A descriptor read in blocks with read(2). A read that fails throws, which
// the reading istream turns into badbit, errno still the read's reason.
class Input_Buffer : public std::streambuf {
public:
    explicit Input_Buffer(int fd, Answer_Buffer* answers = nullptr);
    // True when a read would not wait: input read ahead and not yet taken,
    // or descriptor 0 ready. False once the end was read.
    bool Input_Waiting();
    // True once a read was asked for.
    bool Started() const { return started_; }

protected:
    int_type underflow() override;
    std::streamsize showmanyc() override;

private:
    int fd_;
    Answer_Buffer* answers_;
    bool at_end_ = false;
    bool started_ = false;
    std::vector<char> block_;
};

// Answers held in one block until a reader may wait for them. After a write
// has failed every later flush fails too, errno again that write's reason.
class Answer_Buffer : public std::streambuf {
public:
    static constexpr std::size_t Block = 64 * 1024;

    explicit Answer_Buffer(int fd);
    void Set_Input(Input_Buffer* input) { input_ = input; }
    // Writes what is held, whatever the input. False when a write failed
    // (now or before), errno its reason.
    bool Write_Held();
    bool Failed() const { return failed_errno_ != 0; }
    bool Holding() const { return pptr() > pbase(); }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    int fd_;
    Input_Buffer* input_ = nullptr;
    int failed_errno_ = 0;
    std::vector<char> block_;
};

// Messages, unbuffered, each written after the answers held before it so
// that both keep their order where they go to one file.
class Message_Buffer : public std::streambuf {
public:
    Message_Buffer(int fd, Answer_Buffer& answers) : fd_(fd), answers_(answers) {}

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

private:
    int fd_;
    Answer_Buffer& answers_;
};

// Descriptors 0, 1 and 2 as the command line's input, answers and messages.
class Answer_Streams {
public:
    Answer_Streams();
    ~Answer_Streams();
    Answer_Streams(const Answer_Streams&) = delete;
    Answer_Streams& operator=(const Answer_Streams&) = delete;
    // The answers still held written at the end of the run. A write that
    // fails here, or failed where the command line could not see it, is
    // reported as the command line reports one ("chisquare: " and the
    // system's reason), and the status becomes 1.
    int Finish(int status);

private:
    Answer_Buffer answer_buffer_;
    Input_Buffer input_buffer_;
    Message_Buffer message_buffer_;

public:
    std::istream in;
    std::ostream out;
    std::ostream err;
};
