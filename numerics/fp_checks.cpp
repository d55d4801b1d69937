/*
 * Each helper throws a Calc_Error naming its fault, ending the calculation.
 */
#include "fp_checks.h"

void Raise_Overflow() { throw Calc_Error(Fault::Overflow); }
void Raise_Zero_Divide() { throw Calc_Error(Fault::Zero_Divide); }
void Raise_Invalid_Op() { throw Calc_Error(Fault::Invalid_Op); }
