/*
 * Outside sanitizer builds, replaces malloc for the whole process with one that counts each call
 * and then hands over to glibc's __libc_malloc. HeapTrace can arm a limited trace, in which malloc
 * also prints the call stack through TraceAllocation; a thread-local flag keeps the trace from
 * re-entering itself. Threads share the count and the trace state, so these are atomics.
 */
#include "heap_counter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>

#include <execinfo.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SC_COUNT_MALLOC 0
#else
#define SC_COUNT_MALLOC 1
#endif

namespace {
std::atomic<long long> g_mallocs{0};
std::atomic<bool> g_tracing{false};
std::atomic<int> g_traceLeft{0};
thread_local bool t_inTrace = false;

// The stack of one allocation, as module+offset lines (addr2line turns them into names); nothing here
// allocates, so it can run inside malloc.
void TraceAllocation(std::size_t n) {
    t_inTrace = true;
    void* frames[32];
    int depth = backtrace(frames, 32);
    char line[64];
    int len = 0;
    const char head[] = "-- allocation of ";
    for (char c : head)
        if (c) line[len++] = c;
    char digits[24];
    // Digits come out lowest first and are read back in reverse: 305 is stored as 5, 0, 3. The do
    // loop makes a size of 0 print one digit.
    int d = 0;
    do {
        digits[d++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n && d < 24);
    while (d) line[len++] = digits[--d];
    line[len++] = '\n';
    if (write(2, line, static_cast<size_t>(len)) < 0) {}
    // Skips two frames, normally this function and malloc.
    backtrace_symbols_fd(frames + 2, depth > 2 ? depth - 2 : 0, 2);
    t_inTrace = false;
}
}  // namespace

#if SC_COUNT_MALLOC
extern "C" void* __libc_malloc(std::size_t n);
extern "C" void* malloc(std::size_t n) {
    g_mallocs.fetch_add(1, std::memory_order_relaxed);
    // The budget is tested last, so untraced or nested allocations use none of it.
    if (g_tracing.load(std::memory_order_relaxed) && !t_inTrace &&
        g_traceLeft.fetch_sub(1, std::memory_order_relaxed) > 0)
        TraceAllocation(n);
    return __libc_malloc(n);
}
#endif

long long HeapAllocations() { return g_mallocs.load(std::memory_order_relaxed); }
bool HeapCountingEnabled() { return SC_COUNT_MALLOC != 0; }

void HeapTrace(bool on) {
    const char* limit = std::getenv("SC_HEAP_TRACE");
    if (!on || !limit || !HeapCountingEnabled()) {
        g_tracing = false;
        return;
    }
    // The unwinder loads itself on its first use, which allocates: that happens here, untraced.
    void* frame[2];
    t_inTrace = true;
    backtrace(frame, 2);
    t_inTrace = false;
    g_traceLeft = std::atoi(limit);
    g_tracing = true;
}
