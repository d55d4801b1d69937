#include "solver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <map>
#include <utility>

#include "fp_checks.h"

namespace {

Bisection_Host Host;

void Show_Message(const std::string& text)
{
    if (Host.show_message)
        Host.show_message(text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

void Request_Termination()
{
    if (Host.request_termination)
        Host.request_termination();
}

// F at whole numbers, each evaluated at most once, with its error if it
// raised one.
class Probes {
public:
    Probes(TRealFunc F, TRealFunc approx, Extended target, long* calls)
        : F_(F),
          approx_(approx),
          target_(target),
          margin_(std::min(Rounding_Margin, Relative_Margin * target)),
          calls_(calls)
    {
    }

    struct Probe {
        Extended value = 0;
        std::exception_ptr error;
    };

    const Probe& at(Extended k)
    {
        auto it = seen_.find(k);
        if (it != seen_.end())
            return it->second;
        Probe p;
        if (calls_)
            ++*calls_;
        try {
            p.value = F_(k);
        } catch (...) {
            p.error = std::current_exception();
        }
        return seen_.emplace(k, std::move(p)).first->second;
    }

    // The predicate the plain search stops on: F(k) exceeds the target, or
    // raises.
    bool past(Extended k)
    {
        const Probe& p = at(k);
        return p.error || p.value > target_;
    }

    // F(k) is so far below the target that no smaller whole number can be
    // past it.
    bool safe(Extended k)
    {
        if (k < 2)
            return true;
        if (approx_ && !seen_.contains(k) && approx_(k) < target_ - Approx_Margin)
            return true;
        const Probe& p = at(k);
        return !p.error && p.value < target_ - margin_;
    }

private:
    TRealFunc F_;
    TRealFunc approx_;
    Extended target_;
    Extended margin_;
    long* calls_;
    std::map<Extended, Probe> seen_;
};

Extended Result_At(Probes& probes, Extended k, Extended& F_k)
{
    const Probes::Probe& p = probes.at(k);
    if (p.error)
        std::rethrow_exception(p.error);
    F_k = p.value;
    return k;
}

}  // namespace

void Set_Bisection_Host(Bisection_Host host) { Host = std::move(host); }

Extended Find_Start(TRealFunc F, Extended Target, const Solve_Options& options, Extended& F_k,
                    long* f_calls)
{
    Probes probes(F, options.approx, Target, f_calls);
    const Extended limit = std::floor(options.limit);

    if (!options.guess) {
        for (Extended k = 2;; k += 1) {
            if (k > limit)
                throw Calc_Error(Fault::P_Too_Small);
            if (probes.past(k))
                return Result_At(probes, k, F_k);
        }
    }

    // The answer is the first k >= 2 that is past the target. Probing near
    // the guess finds a point past it (hi) and the highest point below that
    // is safe (lo); every whole number between them is then tried in turn,
    // since where F lies within rounding of the target it need not rise
    // with k. One whole number beyond the limit stands for "never past".
    const Extended beyond = limit + 1;
    Extended k0 = std::ceil(options.guess(Target));
    if (!(k0 >= 2))
        k0 = 2;
    if (k0 > beyond)
        k0 = beyond;
    auto past = [&](Extended k) { return k >= beyond || probes.past(k); };

    Extended lo = 1;
    Extended hi = k0;
    for (Extended step = 1; !past(hi); step *= 2) {
        if (probes.safe(hi))
            lo = hi;
        hi = std::min(hi + step, beyond);
    }
    // The lowest point above lo known not to be safe.
    Extended up = hi;
    for (Extended step = 1; up - step > lo; step *= 2) {
        const Extended k = up - step;
        if (probes.safe(k)) {
            lo = k;
            break;
        }
        up = k;
        if (past(k))
            hi = k;
    }
    while (up - lo > 1) {
        const Extended mid = lo + std::floor((up - lo) / 2);
        if (probes.safe(mid)) {
            lo = mid;
        } else {
            up = mid;
            if (past(mid))
                hi = mid;
        }
    }
    for (Extended k = lo + 1; k < hi; k += 1)
        if (past(k))
            return Result_At(probes, k, F_k);
    if (hi >= beyond)
        throw Calc_Error(Fault::P_Too_Small);
    return Result_At(probes, hi, F_k);
}

void Newton_Raphson(Extended& X, TRealFunc F, TRealFunc dF, Extended Target, Extended Tol,
                    const Solve_Options& options, Solve_Trace* trace)
{
    Solve_Trace local;
    Solve_Trace& t = trace ? *trace : local;
    t = Solve_Trace{};

    Extended F_start;
    const Extended start = Find_Start(F, Target, options, F_start, &t.f_calls);
    t.start = start;
    X = start;
    if (Newton_Iterate(X, F, dF, Target, Tol, options.absolute_floor, &F_start, t, options.noise))
        return;

    // Newton has not settled: start afresh with bisection. The bracket's
    // upper end is the whole number the start search found, as an upward
    // search from 2 would find it again.
    Extended Lo = 1;
    do {
        Lo = Lo * 0.5L;
        ++t.f_calls;
    } while (!(F(Lo) < Target));
    const Extended Hi = start;
    t.bisected = true;
    t.lo = Lo;
    t.hi = Hi;
    Bisection(F, X, +1, Target, Lo, Hi, Tol, options.absolute_floor, &t.bisection_steps);
    t.f_calls += t.bisection_steps + 2;
}

namespace {

// The safeguarded step from Xo: Newton's where it stays within the bracket
// (narrowed by F(Xo) first; a step of 0 lands on its end), the bracket's
// middle otherwise.
Extended Bracketed_Step(Bracket& b, Extended Xo, Extended Fx, Extended slope, Extended Target)
{
    const Extended side = b.dir * (Fx - Target);
    if (side < 0)
        b.lo = std::max(b.lo, Xo);
    else if (side > 0)
        b.hi = std::min(b.hi, Xo);
    if (std::isfinite(slope) && slope != 0) {
        const Extended X = Xo + (Target - Fx) / slope;
        if (std::isfinite(X) && X >= b.lo && X <= b.hi)
            return X;
    }
    return Chk(b.lo + (b.hi - b.lo) * 0.5L);
}

}  // namespace

bool Newton_Iterate(Extended& X, TRealFunc F, TRealFunc dF, Extended Target, Extended Tol,
                    Extended Floor, const Extended* F_X, Solve_Trace& t, Extended Noise,
                    Bracket* bracket)
{
    for (int i = 1; i <= Newton_Steps; ++i) {
        const Extended Xo = X;
        Extended Fx;
        if (i == 1 && F_X) {
            Fx = *F_X;
        } else {
            Fx = F(Xo);
            ++t.f_calls;
        }
        const Extended slope = dF(Xo);
        if (bracket) {
            X = Bracketed_Step(*bracket, Xo, Fx, slope, Target);
        } else {
            X = Chk(Xo + Chk_Div(Chk(Target - Fx), slope));
            if (!(X > 0))
                X = Xo * 0.5L;
        }
        t.newton_steps = i;
        const Extended magnitudes = Chk(std::fabs(X) + std::fabs(Xo));
        const Extended step = std::fabs(Chk(X - Xo));
        if (step < Chk(Tol * magnitudes) || magnitudes < Floor)
            return true;
        if (Noise > 0 && std::isfinite(slope) && slope != 0 &&
            step < 2.0L * Noise / std::fabs(slope))
            return true;
    }
    return false;
}

void Bisection(TRealFunc F, Extended& Root, int Dir, Extended Target, Extended Lo, Extended Hi,
               Extended Tol, Extended Floor, int* steps)
{
    const Extended at_lo = Chk(F(Lo) - Target);
    const Extended at_hi = Chk(F(Hi) - Target);
    if (Chk(at_lo * at_hi) > 0) {
        // The message first, then the request; the request only posts a
        // quit, so the calculation carries on and returns its value.
        Show_Message(Bad_Bracket_Text);
        Request_Termination();
    }
    int n = 0;
    const Extended dir = Dir;
    for (;;) {
        const Extended Mid = Chk(Chk(Lo + Hi) * 0.5L);
        ++n;
        if (Chk(dir * Chk(F(Mid) - Target)) > 0)
            Hi = Mid;
        else
            Lo = Mid;
        if (Chk(Tol * std::fabs(Hi)) > std::fabs(Chk(Hi - Lo)) ||
            Chk(std::fabs(Hi) + std::fabs(Lo)) < Floor)
            break;
    }
    if (steps)
        *steps = n;
    Root = Chk(Chk(Lo + Hi) * 0.5L);
}
