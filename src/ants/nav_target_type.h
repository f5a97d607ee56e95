#pragma once
#include <cstdint>

// What a leader walks to; it sets the stop distance.
enum class NavTargetType : int32_t {
    NONE = 0,
    SUGAR = 1,
    NEST = 2,
    ANT = 3,
};
