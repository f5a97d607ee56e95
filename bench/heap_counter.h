#pragma once
// Every heap allocation of the benchmark process, counted at malloc (C++ new, Bullet's and Detour's
// allocators all end there). Sanitizer builds bring their own malloc; there the count stays 0.
long long HeapAllocations();
bool HeapCountingEnabled();
// With SC_HEAP_TRACE=N in the environment, the call stacks of the first N allocations made while the
// trace is on are written to stderr (module+offset frames, for addr2line).
void HeapTrace(bool on);
