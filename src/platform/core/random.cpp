/*
 * Draws from one process-wide xoshiro256** state, created with a fixed seed on first use. Ranges,
 * circle and sphere points and Guids take their bits through NextU64, so each draw moves the
 * stream for the other callers, and the same seed with the same sequence of calls repeats the same
 * values.
 */
#include "platform/core/random.h"

#include <cmath>
#include <cstdio>

namespace {
// xoshiro256**: fast, and identical on every platform (std distributions are not).
struct Xoshiro {
    uint64_t s[4];
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    void Seed(uint64_t seed) {
        // The mix is one-to-one and z differs in each round, so at most one word can be zero; four
        // zero words would make Next return zero forever.
        uint64_t z = seed;
        for (auto& v : s) {  // splitmix64
            z += 0x9e3779b97f4a7c15ULL;
            uint64_t x = z;
            x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
            x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
            v = x ^ (x >> 31);
        }
    }
    uint64_t Next() {
        uint64_t result = rotl(s[1] * 5, 7) * 9;
        uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = rotl(s[3], 45);
        return result;
    }
};
constexpr uint64_t kStartSeed = 0x5C0107ULL;
Xoshiro& Gen() {
    static Xoshiro g = [] {
        Xoshiro x;
        x.Seed(kStartSeed);
        return x;
    }();
    return g;
}
}  // namespace

void Random::ResetState() {
    seed_ = 0;
    Gen().Seed(kStartSeed);
}

void Random::InitState(uint64_t seed) {
    seed_ = seed;
    Gen().Seed(seed);
}

uint64_t Random::NextU64() { return Gen().Next(); }

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened first, since the span of two ints can exceed an int. Range(-2, 3) has span 5; a draw
    // of 7 leaves 2 and returns 0.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(minInclusive + static_cast<int64_t>(NextU64() % span));
}

float Random::value() {
    // 24 random bits over 0..2^24-1, mapped so that both 0 and 1 can come out.
    uint32_t bits = static_cast<uint32_t>(NextU64() >> 40);
    return static_cast<float>(bits) / 16777215.0f;
}

float Random::Range(float a, float b) { return a + (b - a) * value(); }

glm::vec2 Random::insideUnitCircle() {
    float ang = Range(0.f, 6.2831853f);
    // Area grows with the square of the radius, so the root spreads points evenly: 0.25 gives
    // radius 0.5, which holds a quarter of the disc.
    float r = std::sqrt(value());
    return {r * std::cos(ang), r * std::sin(ang)};
}

glm::vec3 Random::insideUnitSphere() {
    for (;;) {
        glm::vec3 p(Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f));
        // Points in the cube's corners are thrown away, so one call uses a varying number of
        // draws.
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

Guid Guid::NewGuid() {
    // Braces evaluate left to right, so hi takes the first draw.
    Guid g{Random::NextU64(), Random::NextU64()};
    g.hi = (g.hi & ~0xF000ULL) | 0x4000ULL;                        // version 4
    g.lo = (g.lo & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;  // variant 1
    return g;
}

std::string Guid::ToString() const {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                  static_cast<unsigned>((hi >> 16) & 0xffff), static_cast<unsigned>(hi & 0xffff),
                  static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xffffffffffffULL));
    return buf;
}
