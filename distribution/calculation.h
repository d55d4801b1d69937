// The distribution window's calculations: what one state of its boxes asks
// for, answered off the user-interface thread. Only the newest request is
// answered: one still queued when a newer one arrives is dropped unstarted,
// and the answer of one overtaken while it ran is discarded.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include <QObject>
#include <QString>
#include <QThread>

#include "calc_error.h"
#include "density_plot.h"  // Region
#include "real.h"

struct Calc_Request {
    std::uint64_t generation = 0;
    std::int32_t df = 1;
    Region region = Region::Upper;
    // From the probability p (one-bound regions and Two_Sided) to the
    // bound(s), or from the bound(s) to the probability.
    bool from_probability = false;
    Extended p = 0;
    // The typed bound: x (Upper, Lower), a (Interval) or, for Two_Sided,
    // the one bound typed (in the a box or the b box, see typed_in_b).
    Extended a = 0;
    Extended b = 0;  // Interval
    bool typed_in_b = false;
};

struct Calc_Result {
    std::uint64_t generation = 0;
    // What was computed; NaN where nothing was.
    Extended p;
    Extended a;     // x, a or the lower critical value
    Extended b;     // the upper critical value of Two_Sided
    QString error;  // the calculation's own text, empty on success
    // The kind of the failure, when the calculation said it.
    std::optional<Fault> fault;
};

// The answer to one request, on the calling thread. Two-sided from a bound
// x: P = 2 min(P(X <= x), P(X > x)), and the other box gets the bound with
// the same probability in the other tail; from p each bound on its own, so
// that one beyond the extended range leaves the other (and the fault).
Calc_Result Calculate(const Calc_Request& request);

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
