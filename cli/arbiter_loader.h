// The arbiter in the command (main.cpp): arbiter.h's functions defined by
// cli/arbiter_loader.cpp, which opens the module libchisquare-arbiter.so on
// the first call that needs it and forwards each call to the module's
// table, so that the command maps Arb, FLINT and GMP only for the questions
// the fast phase leaves open and for answers of many digits. Every other
// program links the arbiter itself.
#pragma once

#include <stdexcept>
#include <string>

// Raised by every arbiter call when the module cannot be opened (not
// installed beside the program, another build's, ...); what() says which
// file and why. Not a Calc_Error: no answer can be given while it lasts.
class Arbiter_Unavailable : public std::runtime_error {
public:
    explicit Arbiter_Unavailable(const std::string& reason) : std::runtime_error(reason) {}
};
