#pragma once
// Counts the heap allocations made by the thread that turned counting on (global operator new is replaced
// in AllocationCounter.cpp). Other threads (the GL driver's, the audio device's) are not counted: a steady
// frame of the game's own thread must not allocate, whatever the driver does.
//
// ZP_ALLOC_TRACE=1 prints the call stack of every counted allocation to stderr, to find where one comes from.
#include <cstddef>

namespace testsupport {

class AllocationCounter {
public:
    AllocationCounter();   // starts counting on this thread
    ~AllocationCounter();  // stops
    size_t count() const;
};

}  // namespace testsupport
