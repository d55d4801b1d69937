// Adaptive Gauss-Legendre quadrature: a 9-point rule on each piece, pieces
// halved until both halves agree with the whole (relative or absolute
// 1e-14) and every accepted piece is narrower than 1.
//
// The integrand is any callable taking and returning an Extended: a plain
// TRealFunc, or a lambda that carries its own parameters (the tail
// integrals scale their kernels at an origin they capture). The routines
// are templates so that either form is called directly, without an
// indirection the plain-function form would not have.
#pragma once

#include <atomic>
#include <cmath>
#include <cstddef>
#include <deque>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "fp_checks.h"
#include "real.h"

namespace gauss_detail {

// Nodes and weights of the 9-point Gauss-Legendre rule on [-1, 1], most
// negative node first. They are these 18-digit decimals, not the exact rule
// rounded to 64 bits (the two differ by up to 12 units in the last place),
// and the nine weights sum to 2 - 1.0e-18.
// clang-format off
inline constexpr Extended Abscissa[9] = {
    -0.96816023950762609L, -0.836031107326635794L, -0.613371432700590397L,
    -0.324253423403808929L, 0.0L, 0.324253423403808929L,
    0.613371432700590397L, 0.836031107326635794L, 0.96816023950762609L,
};
inline constexpr Extended Weight[9] = {
    0.081274388361574412L, 0.180648160694857404L, 0.260610696402935462L,
    0.31234707704000284L, 0.330239355001259763L, 0.31234707704000284L,
    0.260610696402935462L, 0.180648160694857404L, 0.081274388361574412L,
};
// clang-format on

// Halves agree with the whole within this, relatively or absolutely.
inline constexpr Extended Agreement = 1e-14L;
// A piece is never accepted while it is this wide or wider.
inline constexpr Extended Width_Limit = 1.0L;

}  // namespace gauss_detail

// One application of the 9-point rule to F on [A, B]; F is called 9 times,
// never at an end point.
template <class Fn>
Extended Gauss_Legendre_9(const Fn& F, Extended A, Extended B)
{
    using namespace gauss_detail;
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

namespace gauss_detail {

// The rules on both halves of [A, B] and the acceptance test of one visit.
// Returns true, with S = L + R, when the piece is accepted; otherwise M, L
// and R are what the two halves start from.
template <class Fn>
bool Visit(Extended& S, const Fn& F, Extended A, Extended B, Extended& M, Extended& L, Extended& R)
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

}  // namespace gauss_detail

// On entry S estimates the integral of F over [A, B]; on return it holds
// the refined value.
template <class Fn>
void Adaptive_Gauss(Extended& S, const Fn& F, Extended A, Extended B)
{
    Extended M, L, R;
    if (gauss_detail::Visit(S, F, A, B, M, L, R))
        return;
    Adaptive_Gauss(L, F, A, M);
    Adaptive_Gauss(R, F, M, B);
    S = Chk(L + R);
}

// The integral of F from A to B.
template <class Fn>
Extended Integrate(const Fn& F, Extended A, Extended B)
{
    Extended S = 0.0L;
    Adaptive_Gauss(S, F, A, B);
    return S;
}

// Below this width an integral is refined on the calling thread alone: it
// is done before threads would have started.
inline constexpr Extended Split_Width = 64.0L;

// Threads that Integrate_Split uses at most: the cores this process may run
// on (its CPU affinity, so a program pinned to one core uses one thread).
unsigned Integration_Threads();

namespace gauss_detail {

// The top of the recursion tree, visited breadth-first on the calling
// thread until it has enough open pieces to share; the open pieces are then
// refined as whole subtrees by every thread that runs, and the tree is
// summed bottom-up, each node as the recursion adds it.
struct Piece {
    Extended A, B, S;
    int left = -1, right = -1;  // children, when the piece was split here
    bool open = false;          // refined as a whole subtree
    std::exception_ptr error;   // raised by its own visit or its subtree
};

// Each thread takes open pieces from the front of the list in turn.
inline constexpr std::size_t Pieces_Per_Thread = 16;

template <class Fn>
void Refine_Open(std::vector<Piece>& pieces, const std::vector<int>& open, const Fn& F,
                 std::atomic<std::size_t>& next)
{
    for (std::size_t i; (i = next.fetch_add(1)) < open.size();) {
        Piece& piece = pieces[open[i]];
        try {
            Adaptive_Gauss(piece.S, F, piece.A, piece.B);
        } catch (...) {
            piece.error = std::current_exception();
        }
    }
}

// The sum of a piece as the recursion forms it, raising the error that the
// recursion would raise first: a node's own visit comes before its halves,
// the left half before the right, and the sum of the halves after both.
inline Extended Sum_Tree(const std::vector<Piece>& pieces, int index)
{
    const Piece& piece = pieces[index];
    if (piece.error)
        std::rethrow_exception(piece.error);
    if (piece.left < 0)
        return piece.S;
    const Extended L = Sum_Tree(pieces, piece.left);
    const Extended R = Sum_Tree(pieces, piece.right);
    return Chk(L + R);
}

}  // namespace gauss_detail

// The same value as Integrate, bit for bit, and the same error, refined on
// as many threads as Integration_Threads allows when [A, B] is wider than
// Split_Width. F must be safe to call from several threads at once. A
// thread that cannot be started leaves its share to the others.
template <class Fn>
Extended Integrate_Split(const Fn& F, Extended A, Extended B)
{
    using namespace gauss_detail;
    const unsigned threads = Integration_Threads();
    if (threads < 2 || !(std::fabs(B - A) > Split_Width))
        return Integrate(F, A, B);

    std::vector<Piece> pieces;
    pieces.push_back({A, B, 0.0L, -1, -1, false, nullptr});
    std::deque<int> frontier{0};
    const std::size_t wanted = Pieces_Per_Thread * threads;
    while (!frontier.empty() && frontier.size() < wanted) {
        const int index = frontier.front();
        frontier.pop_front();
        Piece piece = pieces[index];
        Extended M, L, R;
        try {
            if (Visit(piece.S, F, piece.A, piece.B, M, L, R)) {
                pieces[index].S = piece.S;
                continue;
            }
        } catch (...) {
            pieces[index].error = std::current_exception();
            continue;
        }
        const int left = static_cast<int>(pieces.size());
        pieces.push_back({piece.A, M, L, -1, -1, false, nullptr});
        pieces.push_back({M, piece.B, R, -1, -1, false, nullptr});
        pieces[index].left = left;
        pieces[index].right = left + 1;
        frontier.push_back(left);
        frontier.push_back(left + 1);
    }
    std::vector<int> open(frontier.begin(), frontier.end());
    for (int index : open)
        pieces[index].open = true;

    std::atomic<std::size_t> next{0};
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads && open.size() > 1; ++t) {
        try {
            helpers.emplace_back([&] { Refine_Open(pieces, open, F, next); });
        } catch (const std::system_error&) {
            break;  // no thread to be had: the ones running share the rest
        }
    }
    Refine_Open(pieces, open, F, next);
    for (std::thread& helper : helpers)
        helper.join();
    return Sum_Tree(pieces, 0);
}
