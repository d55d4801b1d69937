// Adaptive Gauss-Legendre quadrature: a 9-point rule on each piece, pieces
// halved until both halves agree with the whole (relative or absolute
// 1e-14) and every accepted piece is narrower than 1.
#pragma once

#include "real.h"

// One application of the 9-point rule to F on [A, B]; F is called 9 times,
// never at an end point.
Extended Gauss_Legendre_9(TRealFunc F, Extended A, Extended B);

// On entry S estimates the integral of F over [A, B]; on return it holds
// the refined value.
void Adaptive_Gauss(Extended& S, TRealFunc F, Extended A, Extended B);

// The integral of F from A to B.
Extended Integrate(TRealFunc F, Extended A, Extended B);

// The same value as Integrate, bit for bit, with the two top-level halves
// of an interval wider than Split_Width refined on two threads. F must be
// safe to call from two threads at once.
inline constexpr Extended Split_Width = 64.0L;
Extended Integrate_Split(TRealFunc F, Extended A, Extended B);
