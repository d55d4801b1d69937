// How often the engine's fast phase could not certify an answer and the
// accurate phase decided: a count over the process, for the benchmark's
// fallback rates. Counting costs one relaxed atomic increment per fallback.
#pragma once

#include <cstdint>

std::uint64_t Engine_Fallback_Count();
