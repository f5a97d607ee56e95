#pragma once
// Every heap allocation of the benchmark process, counted at malloc (C++ new, Bullet's and Detour's
// allocators all end there). Sanitizer builds bring their own malloc; there the count stays 0.
long long HeapAllocations();
bool HeapCountingEnabled();
