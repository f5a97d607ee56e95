#include "heap_counter.h"

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SC_COUNT_MALLOC 0
#else
#define SC_COUNT_MALLOC 1
#endif

namespace {
std::atomic<long long> g_mallocs{0};
}  // namespace

#if SC_COUNT_MALLOC
extern "C" void* __libc_malloc(std::size_t n);
extern "C" void* malloc(std::size_t n) {
    g_mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
#endif

long long HeapAllocations() { return g_mallocs.load(std::memory_order_relaxed); }
bool HeapCountingEnabled() { return SC_COUNT_MALLOC != 0; }
