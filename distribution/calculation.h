// The distribution window's calculations: what one state of its boxes asks
// for, answered off the user-interface thread through the engine's question
// and answer (question.h), the numbers taken exactly as typed and every
// answer the correctly rounded label of the chosen number of digits. Only
// the newest request is answered: one still queued when a newer one arrives
// is dropped unstarted, and the answer of one overtaken while it ran is
// discarded.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include <QObject>
#include <QString>
#include <QThread>

#include "calc_error.h"
#include "label.h"
#include "question.h"
#include "real.h"
#include "region.h"

struct Calc_Request {
    std::uint64_t generation = 0;
    // A question of the boxes, or the distribution's facts for df (and the
    // density at the bound a when has_bound).
    enum class Kind { Question, Facts } kind = Kind::Question;
    Typed_Number df;
    Region region = Region::Upper;
    // From the probability p (one-bound regions and Two_Sided) to the
    // bound(s), or from the bound(s) to the probability.
    bool from_probability = false;
    Typed_Number p;      // as typed: p, or ln p when log_p
    bool log_p = false;  // one-bound regions only
    // The typed bound: x (Upper, Lower), a (Interval) or, for Two_Sided,
    // the one bound typed (in the a box or the b box, see typed_in_b).
    Typed_Number a;
    Typed_Number b;  // Interval
    bool typed_in_b = false;
    // The probability as its natural logarithm (Upper, Lower, Interval).
    bool log_result = false;
    int digits = Default_Digits;
    bool has_bound = false;  // Facts
};

// The distribution's facts for one df, each the label of `digits` digits of
// its exact value; nullopt where it could not be had (see error).
struct Distribution_Facts {
    std::optional<Label> mean, variance, deviation, mode, median, skewness, kurtosis;
    // f at the bound; not asked where ln f lies below Least_Log_Density
    // (the labels there cost the arbiter seconds to minutes), and then
    // log_density_estimate is the picture's ln f.
    std::optional<Label> density;
    std::optional<Extended> log_density_estimate;
    QString error;
};

inline constexpr Extended Least_Log_Density = -1e6L;

struct Calc_Result {
    std::uint64_t generation = 0;
    // What was computed, for the picture; NaN where nothing was.
    Extended p;
    Extended a;  // x, a or the lower critical value
    Extended b;  // the upper critical value of Two_Sided
    // The answers' labels (the bound typed has none).
    std::optional<Label> p_label, a_label, b_label;
    // p_label is ln P: asked for, or the probability lies below the
    // extended range (P = exp(p_label), for Two_Sided 2 exp(p_label)).
    bool p_is_log = false;
    QString error;  // the calculation's own text, empty on success
    // The kind of the failure, when the calculation said it.
    std::optional<Fault> fault;
    Distribution_Facts facts;  // Kind::Facts
};

// The answer to one request, on the calling thread. Two-sided from a bound
// x: P = 2 min(P(X <= x), P(X > x)), and the other box gets the bound with
// the same probability in the other tail; from p each bound on its own, so
// that one beyond the extended range leaves the other (and the fault).
Calc_Result Calculate(const Calc_Request& request);

// The label of `digits` digits of an exact rational (the number as typed).
Label Exact_Label(const Exact_Number& v, int digits);
// The sign of a - b for exact rationals.
int Compare_Exact(const Exact_Number& a, const Exact_Number& b);

class Calculator : public QObject {
    Q_OBJECT

public:
    explicit Calculator(QObject* parent = nullptr);
    ~Calculator() override;

    // Supersedes every earlier request.
    void Submit(const Calc_Request& request);
    // Supersedes every earlier request without a new one.
    void Drop_All();
    // Whether the newest request is still to be answered.
    bool Busy() const;

signals:
    // Only for the newest request.
    void Finished(const Calc_Result& result);

private:
    QThread Thread;
    QObject* Context;  // lives on Thread
    std::atomic<std::uint64_t> Latest{0};
    std::atomic<int> Pending{0};
};
