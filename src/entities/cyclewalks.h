#pragma once
// What the update queue's walks for dependency cycles hear from the
// dependant sets, and what they tell tests and benchmarks.

#include <cstdint>

namespace cycleWalks {
// Counts every dependant gained or lost and every entity that left: what a
// walk over the dependants found holds while the count stays.
extern std::uint64_t dependantChanges;
inline void dependantsChanged() {
  ++dependantChanges;
}
// How many entities the walks have reached so far; each walk of a flush
// should reach an entity once.
std::uint64_t visits();
} // namespace cycleWalks
