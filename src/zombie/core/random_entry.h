#pragma once
// One entry of a list drawn with the engine's generator (the list must not be empty).
#include <cstddef>

#include "platform/core/random.h"

template <class V>
auto& RandomEntry(V& v) {
    return v[static_cast<size_t>(Random::Range(0, static_cast<int>(v.size())))];
}
