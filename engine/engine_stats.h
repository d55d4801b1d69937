// How often the engine's fast phase could not certify an answer and the
// arbiter decided, and how many arbiter calls that took: counts over the
// process, for the benchmark's shares. Counting costs one relaxed atomic
// increment per event.
#pragma once

#include <cstdint>

std::uint64_t Engine_Fallback_Count();
std::uint64_t Engine_Arbiter_Count();
