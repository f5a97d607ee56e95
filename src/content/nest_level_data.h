#pragma once
#include <cstdint>

// Entry i of the nest level table: what a nest needs to rise from level i to i + 1.
struct NestLevelData {
    int32_t sugarNeed = 0;  // sugar units to deliver
    int32_t antCreate = 0;  // followers hatched at that level-up

    bool operator==(const NestLevelData&) const = default;
};
