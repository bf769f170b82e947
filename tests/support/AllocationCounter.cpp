/*
 * Replaces the global allocation operators with malloc-based ones that also keep a tally for a
 * thread that has counting switched on. The forms of operator new reach Note(), directly or
 * through the two Allocate helpers, and the forms of operator delete only free. An
 * AllocationCounter zeroes and starts the tally of the thread that builds it, so count() and the
 * destructor belong on that same thread.
 */
#include "tests/support/AllocationCounter.h"

#include <execinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

namespace {

// The state belongs to the thread, not to the counter object, so a thread should have one counter
// alive at a time: a second would zero the tally, and its destructor would stop counting for both.
thread_local bool counting = false;
thread_local bool inTrace = false;
thread_local size_t counted = 0;
bool trace = false;

void Note() {
    if (!counting || inTrace) return;
    ++counted;
    if (!trace) return;
    inTrace = true;  // backtrace itself may allocate on first use
    void* frames[24];
    int n = backtrace(frames, 24);
    static const char kHeader[] = "---- allocation\n";
    // Written straight to descriptor 2, as backtrace_symbols_fd does, to keep allocating calls out
    // of the report.
    [[maybe_unused]] ssize_t w = write(2, kHeader, sizeof kHeader - 1);
    backtrace_symbols_fd(frames, n, 2);
    inTrace = false;
}

void* Allocate(size_t size) {
    Note();
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(size_t size, std::align_val_t align) {
    Note();
    size_t a = static_cast<size_t>(align);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 20 bytes at
    // 16 become (20 + 15) / 16 * 16 = 32.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

}  // namespace

namespace testsupport {

AllocationCounter::AllocationCounter() {
    const char* env = std::getenv("ZP_ALLOC_TRACE");
    trace = env && *env && *env != '0';
    counted = 0;
    counting = true;
}

AllocationCounter::~AllocationCounter() {
    counting = false;
}

size_t AllocationCounter::count() const {
    return counted;
}

}  // namespace testsupport

void* operator new(size_t size) {
    return Allocate(size);
}
void* operator new[](size_t size) {
    return Allocate(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    Note();
    return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    Note();
    return std::malloc(size ? size : 1);
}
void* operator new(size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new[](size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    std::free(p);
}
