// The chi-square tails and density in ball arithmetic: for a = df/2 and
// y = x/2 (balls that contain the exact values, y > 0), balls that contain
// ln P(a, y), ln Q(a, y) (the regularized incomplete gamma functions) and
// the logarithm of the density. A wider ball at a too low precision is
// always possible; the caller raises the precision (Ziv's strategy).
#pragma once

#include <chrono>

#include "arb_api.h"

// The wall-time deadline of the arbiter's call on this thread, for the long
// loops (the series' terms, the root's steps): while a Deadline_Scope
// lives, Check_Deadline raises Calc_Error(Fault::Undecided) once it has
// passed. Scopes nest; the innermost one counts. Without one, no deadline.
class Deadline_Scope {
public:
    explicit Deadline_Scope(std::chrono::steady_clock::time_point deadline);
    ~Deadline_Scope();
    Deadline_Scope(const Deadline_Scope&) = delete;
    Deadline_Scope& operator=(const Deadline_Scope&) = delete;

private:
    const std::chrono::steady_clock::time_point* previous_;
    std::chrono::steady_clock::time_point deadline_;
};
void Check_Deadline();

void Log_Tail_Ball(arb_t res, const arb_t a, const arb_t y, bool upper, slong prec);
void Log_Density_Ball(arb_t res, const arb_t a, const arb_t y, slong prec);

// P(a, y) for y < a by its series (DLMF 8.7.1 with 8.2.7), the remainder
// bounded and added to the radius; at most max_terms terms, a ball of
// [0, 1] if they are not enough.
void Lower_Series_Ball(arb_t res, const arb_t a, const arb_t y, slong prec, long max_terms);

// The sum S = sum_k y^k / ((a + 1) ... (a + k)) of that series (P is
// y^a e^-y / Gamma(a + 1) times it), its remainder in the radius; false
// where max_terms terms do not reach 2^-prec of it.
bool Lower_Series_Sum(arb_t sum, const arb_t a, const arb_t y, slong prec, long max_terms);
