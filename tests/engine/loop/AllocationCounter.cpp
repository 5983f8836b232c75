#include "tests/engine/loop/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define LUNE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUNE_TEST_ASAN 1
#endif
#endif

namespace {
std::atomic<uint64_t> g_allocations{0};
}

// The address sanitizer brings its own operator new family and checks that allocations and
// releases pair up; there the counter stays off and the checks that need it are skipped.
#ifndef LUNE_TEST_ASAN
// Weak, so that a stronger replacement elsewhere in the program wins instead of clashing. The
// library's other forms (arrays, nothrow) forward to these two.
__attribute__((weak)) void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

__attribute__((weak)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((weak)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace lune::test {

uint64_t allocationCount() { return g_allocations.load(std::memory_order_relaxed); }

bool allocationCounterWorks() {
    const uint64_t before = allocationCount();
    int* probe = new int(7);
    // Keep the allocation observable so it is not optimised away.
    asm volatile("" : : "r"(probe) : "memory");
    const bool counted = allocationCount() > before;
    delete probe;
    return counted;
}

}  // namespace lune::test
