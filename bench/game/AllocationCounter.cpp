#include "bench/game/AllocationCounter.h"

#include "tests/support/AllocationCounter.h"

namespace bench {

// The benchmarks run their frames on the main thread: counting starts there at the first call.
size_t Allocations() {
    static testsupport::AllocationCounter counter;
    return counter.count();
}

}  // namespace bench
