#pragma once
// Counts the heap allocations of the calling thread since the first call (tests/support/AllocationCounter).
#include <cstddef>

namespace bench {
size_t Allocations();
}  // namespace bench
