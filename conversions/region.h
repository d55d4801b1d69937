// Where an answer lies under the density: the upper tail P(X > x), the lower
// tail P(X <= x), the two critical values with half the probability in each
// tail, or the interval P(a < X <= b). The command line's forms, its
// pictures and the distribution window's 範囲 box (in this order) name the
// same regions.
#pragma once

enum class Region { Upper, Lower, Two_Sided, Interval };
