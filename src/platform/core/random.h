#pragma once
// The one seedable engine generator. Integer ranges exclude the upper end; float ranges include both.
#include <array>
#include <cstdint>
#include <string>

#include <glm/glm.hpp>

class Random {
public:
    static void InitState(uint64_t seed);
    static void ResetState();  // the state a process starts with
    static int Range(int minInclusive, int maxExclusive);  // returns min when max <= min
    static float Range(float minInclusive, float maxInclusive);
    static float value();  // 0..1 inclusive
    static glm::vec2 insideUnitCircle();
    static glm::vec3 insideUnitSphere();
    static uint64_t NextU64();
    static uint64_t seed() { return seed_; }

private:
    static inline uint64_t seed_ = 0;
};

// A random 128-bit identifier (version 4 layout), drawn from the engine generator.
struct Guid {
    uint64_t hi = 0, lo = 0;
    static Guid NewGuid();
    bool operator<(const Guid& o) const { return hi != o.hi ? hi < o.hi : lo < o.lo; }
    bool operator==(const Guid& o) const { return hi == o.hi && lo == o.lo; }
    std::string ToString() const;
};
