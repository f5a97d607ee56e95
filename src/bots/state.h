#pragma once
#include <cstdint>

// What a bot leader is doing; ATTACK is the harasher's chase.
enum class State : int32_t {
    NONE = 0,
    IDLE = 1,
    MOVING_TO_SUGAR = 2,
    MOVING_TO_NEST = 3,
    ATTACK = 4,
};

const char* StateName(State s);
