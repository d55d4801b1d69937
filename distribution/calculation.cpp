#include "calculation.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include <QMetaObject>

#include "calc_error.h"
#include "engine.h"

namespace {
constexpr Extended None = std::numeric_limits<Extended>::quiet_NaN();
}

Calc_Result Calculate(const Calc_Request& r)
{
    Calc_Result out{r.generation, None, None, None, {}, {}};
    try {
        if (r.from_probability) {
            switch (r.region) {
            case Region::Upper:
                out.a = Chi2_Upper_Quantile(r.p, r.df);
                break;
            case Region::Lower:
                out.a = Chi2_Lower_Quantile(r.p, r.df);
                break;
            case Region::Two_Sided:
                // Halving is exact, so each tail gets exactly p / 2. The
                // upper bound first: it exists wherever the lower one is
                // too small to hold.
                out.b = Chi2_Upper_Quantile(r.p / 2, r.df);
                try {
                    out.a = Chi2_Lower_Quantile(r.p / 2, r.df);
                } catch (const Calc_Error& e) {
                    out.error = QString::fromUtf8(e.what());
                    out.fault = e.kind();
                }
                break;
            case Region::Interval:
                break;
            }
            return out;
        }
        switch (r.region) {
        case Region::Upper:
            out.p = Chi2_Upper_Probability(r.a, r.df);
            break;
        case Region::Lower:
            out.p = Chi2_Lower_Probability(r.a, r.df);
            break;
        case Region::Interval:
            out.p = Chi2_Interval_Probability(r.a, r.b, r.df);
            break;
        case Region::Two_Sided: {
            const Extended lower = Chi2_Lower_Probability(r.a, r.df);
            const Extended upper = Chi2_Upper_Probability(r.a, r.df);
            const Extended tail = std::min(lower, upper);
            // Doubling is exact: P has the digits of the smaller tail.
            out.p = 2 * tail;
            const Extended other = lower < upper ? Chi2_Upper_Quantile(tail, r.df)
                                                 : Chi2_Lower_Quantile(tail, r.df);
            out.a = r.typed_in_b ? other : r.a;
            out.b = r.typed_in_b ? r.a : other;
            break;
        }
        }
    } catch (const Calc_Error& e) {
        out.error = QString::fromUtf8(e.what());
        out.fault = e.kind();
    } catch (const std::exception& e) {
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

Calculator::Calculator(QObject* parent) : QObject(parent), Context(new QObject)
{
    qRegisterMetaType<Calc_Result>();
    Context->moveToThread(&Thread);
    connect(&Thread, &QThread::finished, Context, &QObject::deleteLater);
    Thread.setObjectName(QStringLiteral("distribution calculation"));
    Thread.start();
}

Calculator::~Calculator()
{
    Drop_All();
    Thread.quit();
    Thread.wait();
}

void Calculator::Submit(const Calc_Request& request)
{
    Latest.store(request.generation);
    ++Pending;
    QMetaObject::invokeMethod(
        Context,
        [this, request] {
            if (request.generation == Latest.load()) {
                const Calc_Result result = Calculate(request);
                QMetaObject::invokeMethod(
                    this,
                    [this, result] {
                        --Pending;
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
    return Pending.load() > 0 && Latest.load() != std::numeric_limits<std::uint64_t>::max();
}

void Calculator::Drop_All() { Latest.store(std::numeric_limits<std::uint64_t>::max()); }
