#pragma once
// What every fuzz target shares: a log that stays off the console, and checks that abort (which the
// fuzzer reports as a finding, with the input that broke it).
#include <cstdio>
#include <cstdlib>

#include "platform/core/log.h"

#define FUZZ_CHECK(cond)                                                                   \
    do {                                                                                   \
        if (!(cond)) {                                                                     \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                  \
        }                                                                                  \
    } while (0)

inline void QuietLog() {
    static bool done = [] {
        Log::SetConsoleEnabled(false);
        return true;
    }();
    (void)done;
}
