#include "integrate.h"

#include <cmath>
#include <exception>
#include <thread>

#include "fp_checks.h"

namespace {

// Nodes and weights of the 9-point Gauss-Legendre rule on [-1, 1], most
// negative node first. They are these 18-digit decimals, not the exact rule
// rounded to 64 bits (the two differ by up to 12 units in the last place),
// and the nine weights sum to 2 - 1.0e-18.
// clang-format off
constexpr Extended Abscissa[9] = {
    -0.96816023950762609L, -0.836031107326635794L, -0.613371432700590397L,
    -0.324253423403808929L, 0.0L, 0.324253423403808929L,
    0.613371432700590397L, 0.836031107326635794L, 0.96816023950762609L,
};
constexpr Extended Weight[9] = {
    0.081274388361574412L, 0.180648160694857404L, 0.260610696402935462L,
    0.31234707704000284L, 0.330239355001259763L, 0.31234707704000284L,
    0.260610696402935462L, 0.180648160694857404L, 0.081274388361574412L,
};
// clang-format on

// Halves agree with the whole within this, relatively or absolutely.
constexpr Extended Agreement = 1e-14L;
// A piece is never accepted while it is this wide or wider.
constexpr Extended Width_Limit = 1.0L;

// The rules on both halves of [A, B] and the acceptance test of one visit.
// Returns true, with S = L + R, when the piece is accepted; otherwise M, L
// and R are what the two halves start from.
bool Visit(Extended& S, TRealFunc F, Extended A, Extended B, Extended& M, Extended& L, Extended& R)
{
    M = Chk(Chk(A + B) * 0.5L);
    L = Gauss_Legendre_9(F, A, M);
    R = Gauss_Legendre_9(F, M, B);
    const Extended sum = Chk(L + R);
    const Extended diff = std::fabs(Chk(Chk(S - L) - R));
    const bool agree = diff < Chk(Agreement * std::fabs(sum));
    const bool negligible = Chk(std::fabs(S) + std::fabs(sum)) < Agreement;
    if ((agree || negligible) && std::fabs(Chk(B - A)) < Width_Limit) {
        S = sum;
        return true;
    }
    return false;
}

}  // namespace

Extended Gauss_Legendre_9(TRealFunc F, Extended A, Extended B)
{
    const Extended h = Chk(Chk(B - A) * 0.5L);
    const Extended m = Chk(Chk(B + A) * 0.5L);
    Extended sum = 0.0L;
    for (int i = 0; i < 9; ++i) {
        // x = h t + m, then sum + F(x) w: one rounding per operation, in this order.
        const Extended x = Chk(Chk(h * Abscissa[i]) + m);
        sum = Chk(sum + F(x) * Weight[i]);
    }
    return Chk(h * sum);
}

void Adaptive_Gauss(Extended& S, TRealFunc F, Extended A, Extended B)
{
    Extended M, L, R;
    if (Visit(S, F, A, B, M, L, R))
        return;
    Adaptive_Gauss(L, F, A, M);
    Adaptive_Gauss(R, F, M, B);
    S = Chk(L + R);
}

Extended Integrate(TRealFunc F, Extended A, Extended B)
{
    Extended S = 0.0L;
    Adaptive_Gauss(S, F, A, B);
    return S;
}

Extended Integrate_Split(TRealFunc F, Extended A, Extended B)
{
    // The top-level visit as Integrate makes it; the two halves are then
    // refined independently, so refining them at once changes no bit. Of
    // two errors the left one is raised, as the sequential order would.
    // Below Split_Width a thread costs more than it saves.
    if (!(std::fabs(B - A) > Split_Width))
        return Integrate(F, A, B);
    Extended S = 0.0L;
    Extended M, L, R;
    if (Visit(S, F, A, B, M, L, R))
        return S;
    std::exception_ptr left_error;
    std::thread left([&] {
        try {
            Adaptive_Gauss(L, F, A, M);
        } catch (...) {
            left_error = std::current_exception();
        }
    });
    std::exception_ptr right_error;
    try {
        Adaptive_Gauss(R, F, M, B);
    } catch (...) {
        right_error = std::current_exception();
    }
    left.join();
    if (left_error)
        std::rethrow_exception(left_error);
    if (right_error)
        std::rethrow_exception(right_error);
    return Chk(L + R);
}
