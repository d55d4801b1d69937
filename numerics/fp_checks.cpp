#include "fp_checks.h"

void Raise_Overflow() { throw Calc_Error(Overflow_Text); }
void Raise_Zero_Divide() { throw Calc_Error(Zero_Divide_Text); }
void Raise_Invalid_Op() { throw Calc_Error(Invalid_Op_Text); }
