/*
 * Answers the distribution window's requests by turning each into one or more engine questions
 * through Ask and gathering their labels and values into a Calc_Result. Calculate sends a Facts
 * request to Facts and any other to Question_Answer, and both go through Ask_One. First turns a
 * faulted answer into a thrown Calc_Error, which Calculate catches and records in the result.
 * Comparisons and the doubled two-sided label are done in Exact_Rational, built from the decimal
 * texts of typed numbers and labels. Calculator runs Calculate on its own thread and shares the
 * atomic Latest and Pending with it, so a request skips its work and its answer is dropped once a
 * newer generation has been submitted.
 */
#include "calculation.h"

#include <cfloat>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include <QMetaObject>

#include "arbiter.h"
#include "calc_error.h"
#include "density_plot.h"  // Chi2_Log_Density
#include "engine.h"
#include "exact_rational.h"
#include "typed_number.h"

namespace {

// Marks p, a and b of a Calc_Result as not computed; the window tests them with std::isfinite.
constexpr Extended None = std::numeric_limits<Extended>::quiet_NaN();

Exact_Rational Rational_Of(const Exact_Number& v)
{
    // Both decimal texts must parse, because each optional result is dereferenced without a check.
    return *Exact_Rational::From_Decimal(v.numerator) /
           *Exact_Rational::From_Decimal(v.denominator);
}

Exact_Rational Rational_Of(const Label& l)
{
    // Any label that is not Finite gives a default-constructed rational.
    if (l.kind != Label::Kind::Finite)
        return {};
    // The digits are read as a mantissa below 1: digits "123" with exponent 2 build "0.123e2",
    // which is 12.3.
    return *Exact_Rational::From_Decimal((l.negative ? "-0." : "0.") + l.digits + "e" +
                                         std::to_string(l.exponent));
}

// p / 2 exactly, read as the engine reads a halved probability.
Typed_Number Half(const Typed_Number& p)
{
    Typed_Number half = p;
    half.value = p.value / 2;
    half.exact = Exact_Half(p.exact);
    // The flag survives only while the half is still at least LDBL_MIN, so halving a value near
    // the bottom of the normal range clears it.
    half.exact_in_extended = p.exact_in_extended && half.value >= LDBL_MIN;
    return half;
}

Answer Ask_One(Form form, const Calc_Request& r, const Typed_Number& a, bool log_result = false,
               bool log_p = false, int digits = 0)
{
    Question q;
    q.form = form;
    q.df = r.df;
    q.a = a;
    q.b = r.b;
    // A digits of 0, the default, takes the request's own digits; df and b always come from the
    // request, and only a varies.
    q.digits = digits > 0 ? digits : r.digits;
    q.log_result = log_result;
    q.log_p = log_p;
    return Ask(q);
}

const Label& First(const Answer& answer)
{
    // A fault becomes a Calc_Error that Calculate catches; without one, the answer is taken to
    // hold at least one label.
    if (answer.fault)
        throw Calc_Error(*answer.fault);
    return answer.labels.front();
}

// The label of 2 T for a tail T = P(X > x) (upper) or P(X <= x), from T's
// label of more digits: doubling that label's interval gives an interval
// of 2 T, and where it holds a rounding midpoint M of 2 T's labels, the
// arbiter tells on which side of M / 2 the tail lies.
Label Doubled_Label(const Calc_Request& r, bool upper, const Label& wide, int digits)
{
    const Exact_Rational t = Rational_Of(wide);
    // Half a unit in the last digit of wide: digits "1234" with exponent -2 stand for 0.001234,
    // and the text built is "5e-7".
    const Exact_Rational half_unit = *Exact_Rational::From_Decimal(
        "5e" + std::to_string(wide.exponent - std::int64_t(wide.digits.size()) - 1));
    // The tail lies within half a unit of its label, so 2 T lies between these two ends, and l and
    // hi are their labels.
    Label l = (Exact_Rational(2) * (t - half_unit)).To_Label(digits);
    const Label hi = (Exact_Rational(2) * (t + half_unit)).To_Label(digits);
    // Each pass settles one rounding midpoint between the labels of the two ends, walking upward
    // from the lower end's label.
    while (!(l == hi)) {
        const Exact_Number m = Midpoint_Above(l);
        // A tail below m / 2 means that 2 T is below m, so it rounds to l.
        if (Arbiter_Tail_Sign(r.a.exact, r.df.exact, upper, Exact_Half(m)) < 0)
            return l;
        // The next label: the midpoint and half a unit more.
        const Exact_Rational mid = Rational_Of(m);
        l = (mid + (mid - Rational_Of(l))).To_Label(digits);
    }
    // Once l has reached hi, the whole interval rounds to one label.
    return l;
}

void Probability(Calc_Result& out, const Calc_Request& r, Form form, Fault too_small)
{
    Answer answer = Ask_One(form, r, r.a, r.log_result);
    // Only the region's own too-small fault causes a retry, and only when the logarithm was not
    // already asked for; any other fault is thrown by First.
    if (answer.fault && *answer.fault == too_small && !r.log_result) {
        answer = Ask_One(form, r, r.a, true);
        out.p_is_log = true;
    }
    out.p_label = First(answer);
    out.p = answer.values.front();
    // A logarithm that was asked for is also marked as log, not only one that was forced by the
    // range.
    out.p_is_log = out.p_is_log || r.log_result;
}

void Question_Answer(Calc_Result& out, const Calc_Request& r)
{
    if (r.from_probability) {
        switch (r.region) {
        case Region::Upper:
        case Region::Lower: {
            const Answer answer = Ask_One(
                r.region == Region::Upper ? Form::Upper_Quantile : Form::Lower_Quantile, r, r.p,
                false, r.log_p);
            out.a_label = First(answer);
            out.a = answer.values.front();
            break;
        }
        case Region::Two_Sided: {
            // Each tail gets exactly p / 2. The upper bound first: it
            // exists wherever the lower one is too small to hold.
            const Typed_Number half = Half(r.p);
            const Answer upper = Ask_One(Form::Upper_Quantile, r, half);
            out.b_label = First(upper);
            out.b = upper.values.front();
            const Answer lower = Ask_One(Form::Lower_Quantile, r, half);
            // The lower bound's fault is kept without throwing, so the upper bound already found
            // stays in the result.
            if (lower.fault) {
                out.error = QString::fromUtf8(Fault_Text(*lower.fault));
                out.fault = lower.fault;
            } else {
                out.a_label = lower.labels.front();
                out.a = lower.values.front();
            }
            break;
        }
        // An interval's probability is never typed, so nothing is asked and a and b stay NaN.
        case Region::Interval:
            break;
        }
        return;
    }
    switch (r.region) {
    case Region::Upper:
        return Probability(out, r, Form::Upper_Tail, Fault::Q_Too_Small);
    case Region::Lower:
        return Probability(out, r, Form::Lower_Tail, Fault::Lower_Too_Small);
    case Region::Interval:
        return Probability(out, r, Form::Interval, Fault::Interval_Too_Small);
    case Region::Two_Sided: {
        // P = 2 min(P(X <= x), P(X > x)); the smaller tail from the fast
        // values, which lie within their bound of the exact ones (where
        // both round alike the tails are equal to many digits, and either
        // is the smaller one to the digits shown).
        const int wide = std::min(r.digits + 3, Max_Digits);
        Answer lower = Ask_One(Form::Lower_Tail, r, r.a, false, false, wide);
        Answer upper = Ask_One(Form::Upper_Tail, r, r.a, false, false, wide);
        // A faulted tail is taken as the smaller one, lower first; with no fault, the exact values
        // of the wide labels decide.
        const bool lower_smaller = lower.fault   ? true
                                   : upper.fault ? false
                                                 : Rational_Of(lower.labels.front()) <
                                                       Rational_Of(upper.labels.front());
        const Form tail_form = lower_smaller ? Form::Lower_Tail : Form::Upper_Tail;
        Answer& tail = lower_smaller ? lower : upper;
        if (tail.fault) {
            // Below the range: ln of the tail, P = 2 exp(ln P(tail)).
            const Answer log_tail = Ask_One(tail_form, r, r.a, true);
            out.p_label = First(log_tail);
            out.p_is_log = true;
            // The value itself lies below the range; only the logarithm label carries it.
            out.p = 0;
        } else {
            // upper is true when the upper tail is the smaller one, so the arbiter checks the same
            // tail whose label is doubled.
            out.p_label = Doubled_Label(r, !lower_smaller, tail.labels.front(), r.digits);
            out.p = 2 * tail.values.front();
        }
        // The bound with the same probability in the other tail.
        (r.typed_in_b ? out.b : out.a) = r.a.value;
        if (out.p_is_log) {
            // No bound of the other tail holds a probability below the range.
            out.fault = lower_smaller ? Fault::Lower_Too_Small : Fault::Q_Too_Small;
            out.error = QString::fromUtf8(Fault_Text(*out.fault));
            // Leaving here keeps the other bound NaN while p and the typed bound are already set.
            break;
        }
        // The other quantile is asked at the tail's Extended value, not at its exact label.
        const Typed_Number t = Typed_From_Extended(tail.values.front());
        const Answer other = Ask_One(lower_smaller ? Form::Upper_Quantile : Form::Lower_Quantile, r,
                                     t);
        // A fault here throws, and Calculate keeps the p label and the typed bound set above.
        const Label& other_label = First(other);
        (r.typed_in_b ? out.a_label : out.b_label) = other_label;
        (r.typed_in_b ? out.a : out.b) = other.values.front();
        break;
    }
    }
}

Distribution_Facts Facts(const Calc_Request& r)
{
    Distribution_Facts f;
    const int n = r.digits;
    // Every moment comes from the exact df: for k = 4, the mean is 4, the variance is 8, the mode
    // is 2 and the kurtosis is 3.
    const Exact_Rational k = Rational_Of(r.df.exact);
    f.mean = k.To_Label(n);
    f.variance = (Exact_Rational(2) * k).To_Label(n);
    f.deviation = (Exact_Rational(2) * k).Sqrt_Label(n);
    const Exact_Rational mode = k - Exact_Rational(2);
    // A df of 2 or less has no positive k - 2, so the mode is left as an empty Label, as with 1.5,
    // which gives -0.5.
    f.mode = mode.Sign() > 0 ? mode.To_Label(n) : Label{};
    f.skewness = (Exact_Rational(8) / k).Sqrt_Label(n);
    f.kurtosis = (Exact_Rational(12) / k).To_Label(n);
    // The median is the upper quantile of exactly one half.
    const Answer median = Ask_One(Form::Upper_Quantile, r, *Typed_From_Text("0.5", "."));
    if (median.fault)
        f.error = QString::fromUtf8(Fault_Text(*median.fault));
    else
        f.median = median.labels.front();
    // Only a finite positive bound gets the quick estimate; 0, infinity and NaN go straight to the
    // engine's density below.
    if (r.has_bound && r.a.value > 0 && std::isfinite(r.a.value)) {
        const Extended estimate = Chi2_Log_Density(r.a.value, r.df.value);
        // The negated comparison also takes a NaN estimate as too small, and returns with the
        // estimate in place of a density.
        if (!(estimate >= Least_Log_Density)) {
            f.log_density_estimate = estimate;
            return f;
        }
    }
    if (r.has_bound) {
        const Answer density = Ask_One(Form::Density, r, r.a);
        if (density.fault)
            f.error = QString::fromUtf8(Fault_Text(*density.fault));
        else
            f.density = density.labels.front();
    }
    return f;
}

}  // namespace

Label Exact_Label(const Exact_Number& v, int digits) { return Rational_Of(v).To_Label(digits); }

int Compare_Exact(const Exact_Number& a, const Exact_Number& b)
{
    return Compare(Rational_Of(a), Rational_Of(b));
}

Calc_Result Calculate(const Calc_Request& r)
{
    // Every number starts as NaN and every label empty, so a throw leaves only what was set before
    // it.
    Calc_Result out{r.generation, None, None, None, {}, {}, {}, false, {}, {}, {}};
    try {
        if (r.kind == Calc_Request::Kind::Facts)
            out.facts = Facts(r);
        else
            Question_Answer(out, r);
    } catch (const Calc_Error& e) {
        out.error = QString::fromUtf8(e.what());
        out.fault = e.kind();
    } catch (const std::exception& e) {
        out.error = QString::fromUtf8(e.what());
        out.facts.error = out.error;
    }
    return out;
}

// Context lives on the worker thread, so the lambdas queued to it in Submit run there.
Calculator::Calculator(QObject* parent) : QObject(parent), Context(new QObject)
{
    // Registration lets Calc_Result travel through queued connections.
    qRegisterMetaType<Calc_Result>();
    Context->moveToThread(&Thread);
    connect(&Thread, &QThread::finished, Context, &QObject::deleteLater);
    Thread.setObjectName(QStringLiteral("distribution calculation"));
    Thread.start();
}

Calculator::~Calculator()
{
    // Drop_All first makes any job still queued skip Calculate; wait then blocks until a running
    // one has ended.
    Drop_All();
    Thread.quit();
    Thread.wait();
}

void Calculator::Submit(const Calc_Request& request)
{
    // Storing Latest before queueing lets every earlier job still queued see that it has been
    // overtaken.
    Latest.store(request.generation);
    ++Pending;
    // Pending is raised here and lowered on this object's thread in both paths below, once for
    // each job.
    QMetaObject::invokeMethod(
        Context,
        [this, request] {
            // A job overtaken while it was queued never calls Calculate.
            if (request.generation == Latest.load()) {
                const Calc_Result result = Calculate(request);
                QMetaObject::invokeMethod(
                    this,
                    [this, result] {
                        --Pending;
                        // A result overtaken while it was running is dropped, even though it
                        // arrives.
                        if (result.generation == Latest.load())
                            emit Finished(result);
                    },
                    Qt::QueuedConnection);
                return;
            }
            QMetaObject::invokeMethod(
                this, [this] { --Pending; }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

bool Calculator::Busy() const
{
    // The maximum generation is Drop_All's marker, so dropped work does not count as busy even
    // while Pending is above 0.
    return Pending.load() > 0 && Latest.load() != std::numeric_limits<std::uint64_t>::max();
}

void Calculator::Drop_All() { Latest.store(std::numeric_limits<std::uint64_t>::max()); }
