// Labels from balls: the N-digit decimal nearest to every point of a ball
// (decided only if all of it rounds alike), and the exact values of labels
// and of the midpoints between neighbouring labels.
#pragma once

#include "arb_api.h"
#include "label.h"

// False where the ball does not decide the label (it holds a rounding
// midpoint, or 0 without being 0).
bool Ball_Label(Label& out, const arb_t v, int digits, slong prec);

// The label nearest the ball's midpoint (a candidate; never fails).
Label Nearest_Label(const arb_t v, int digits, slong prec);

// The exact value of a finite label.
void Label_Value(fmpq_t out, const Label& label);

// The next larger / smaller positive label with as many digits.
Label Next_Label(const Label& label);
Label Previous_Label(const Label& label);
