// Counts calls of the global operator new in this test program (steady-state allocation checks).
#pragma once

#include <cstdint>

namespace lune::test {

uint64_t allocationCount();
// False when another replacement of operator new won the link, so the count means nothing.
bool allocationCounterWorks();

}  // namespace lune::test
