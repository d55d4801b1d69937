// One question and its answer for every face (the command line, the
// distribution window): which form, the degrees of freedom and the inputs as
// typed, how many digits; the answer is one label (two for the two-sided
// pair), each the correctly rounded decimal of the exact answer for the
// numbers as typed, or the fault of an answer outside the extended range.
// Nothing here keeps state between calls; any thread may ask at once.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "arbiter.h"
#include "calc_error.h"
#include "label.h"
#include "real.h"

enum class Form {
    Upper_Quantile,  // the x with P(X > x) = p
    Lower_Quantile,  // the x with P(X <= x) = p
    Upper_Tail,      // P(X > x)
    Lower_Tail,      // P(X <= x)
    Interval,        // P(a < X <= b)
    Two_Sided,       // the lower and the upper quantile of p / 2
    Density,         // f(x); at x = 0 its limit
};

// A number as typed: its exact decimal, the extended value nearest to it,
// and whether that value is the number itself (0.05 is not, 2.5 is).
struct Typed_Number {
    Extended value = 0;
    Exact_Number exact;
    bool exact_in_extended = true;
    // `exact` left unset: value is the number itself, and the engine makes
    // its exact decimal only where the arbiter needs it (the former
    // interface's extended arguments, where it would cost more than the
    // fast phase).
    bool exact_pending = false;
};

// Str_To_Real's grammar (spaces, sign, digits with one separator, exponent);
// nullopt if the text does not match or lies beyond the extended range.
std::optional<Typed_Number> Typed_From_Text(std::string_view text, std::string_view sep);
// An extended value as the number asked about (exact).
Typed_Number Typed_From_Extended(Extended v);

struct Question {
    Form form = Form::Upper_Quantile;
    Typed_Number df;  // any real > 0
    Typed_Number a;   // p (its natural logarithm when log_p), x, or the interval's lower end
    Typed_Number b;   // the interval's upper end
    int digits = Default_Digits;  // Min_Digits .. Max_Digits
    bool log_result = false;      // ln of the probability or density (tails, intervals, density)
    bool log_p = false;           // p given as ln p (quantiles; not the two-sided pair)
};

// A list of at most two items (an answer has one, or the two-sided pair),
// kept in place: an answer costs no allocation beyond its labels' digits.
// The part of std::vector's interface the faces use. The places past its
// size hold default items (every way of shrinking it resets them), so
// that emplace_back need make none.
template <class T>
class Answer_List {
public:
    Answer_List() = default;
    // Only the items held are moved or copied.
    Answer_List(Answer_List&& other) noexcept : size_(other.size_)
    {
        for (std::size_t k = 0; k < size_; ++k)
            items_[k] = std::move(other.items_[k]);
    }
    Answer_List(const Answer_List& other) : size_(other.size_)
    {
        for (std::size_t k = 0; k < size_; ++k)
            items_[k] = other.items_[k];
    }
    Answer_List& operator=(Answer_List&& other) noexcept
    {
        if (this != &other) {
            Reset_From(other.size_);
            size_ = other.size_;
            for (std::size_t k = 0; k < size_; ++k)
                items_[k] = std::move(other.items_[k]);
        }
        return *this;
    }
    Answer_List& operator=(const Answer_List& other)
    {
        if (this != &other) {
            Reset_From(other.size_);
            size_ = other.size_;
            for (std::size_t k = 0; k < size_; ++k)
                items_[k] = other.items_[k];
        }
        return *this;
    }
    void push_back(T&& item) { items_[Next()] = std::move(item); }
    void push_back(const T& item) { items_[Next()] = item; }
    // The next item, default-made, to be filled in place.
    T& emplace_back() { return items_[Next()]; }
    void clear()
    {
        Reset_From(0);
        size_ = 0;
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T& operator[](std::size_t k) const { return items_[k]; }
    T& operator[](std::size_t k) { return items_[k]; }
    const T& at(std::size_t k) const
    {
        if (k >= size_)
            throw std::out_of_range("Answer_List::at");
        return items_[k];
    }
    const T& front() const { return items_[0]; }
    const T& back() const { return items_[size_ - 1]; }
    const T* begin() const { return items_; }
    const T* end() const { return items_ + size_; }

private:
    // The items held from k on back to default ones.
    void Reset_From(std::size_t k)
    {
        for (; k < size_; ++k)
            items_[k] = T{};
    }
    std::size_t Next()
    {
        if (size_ == 2)
            throw std::length_error("Answer_List holds two items");
        return size_++;
    }
    T items_[2]{};
    std::size_t size_ = 0;
};

struct Answer {
    // One label, or the lower and the upper quantile of the two-sided pair.
    Answer_List<Label> labels;
    // An extended value beside each label, for pictures: the fast phase's
    // value where it has one (within its bound of the exact answer), else the
    // label's; 0 or infinity where the answer lies outside the range.
    Answer_List<Extended> values;
    // The (one) value's own label at the question's digits is the answer's
    // label: it lay in the range the label was decided from.
    bool value_has_label = false;
    std::optional<Fault> fault;
};

// The answer; never throws Calc_Error (the fault is in the answer). Faults:
// Invalid_Op for inputs outside the form's domain (df <= 0, p outside (0, 1),
// ln p >= 0, a > b, digits outside 1..100, log_p with the pair); Q_Too_Small,
// Lower_Too_Small, Interval_Too_Small for a probability below the smallest
// normal extended number (never with log_result); Underflow for a quantile
// below it; Invalid_Value for the density at x < 0; Undecided where the
// arbiter reached its cap.
Answer Ask(const Question& question);
