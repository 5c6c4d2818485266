// Largest allocation seen, so tests can prove that a corrupt count allocated nothing big.
// Tracking replaces the global allocation operators and is left out of sanitizer builds, whose
// runtimes own those operators.
#pragma once

#include <cstddef>

namespace kiv::package::test {

bool AllocationsTracked();
void ResetLargestAllocation();
std::size_t LargestAllocation();

} // namespace kiv::package::test
