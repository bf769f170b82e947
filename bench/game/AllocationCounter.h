#pragma once
// Counts heap allocations of the whole benchmark binary (global operator new is replaced in its .cpp).
#include <cstddef>

namespace bench {
size_t Allocations();
}  // namespace bench
