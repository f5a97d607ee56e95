#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/particle_system.h"

namespace {
class Particles : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    void TearDown() override { Engine::Reset(); }

    ParticleSystem& Make() { return Engine::Get().CreateObject("Effect").AddComponent<ParticleSystem>(); }
};

std::vector<std::pair<float, int>> Flat(const std::vector<ParticleBurst>& b) {
    std::vector<std::pair<float, int>> out;
    for (const auto& x : b) out.emplace_back(x.time, x.count);
    return out;
}
}  // namespace

// Play puts the bursts in time order and keeps bursts of equal time in the order given, as a stable sort
// does: random lists over a few times (so that ties are common) against std::stable_sort.
TEST_F(Particles, PlayOrdersBurstsByTimeKeepingTiesInTheirOrder) {
    std::mt19937 rng(7);
    const float times[] = {0.f, 0.25f, 0.5f, 1.f};
    for (int round = 0; round < 200; ++round) {
        std::vector<ParticleBurst> bursts;
        const int n = static_cast<int>(rng() % 9);
        for (int i = 0; i < n; ++i) bursts.push_back({times[rng() % 4], i + 1});  // counts tell them apart
        std::vector<ParticleBurst> want = bursts;
        std::stable_sort(want.begin(), want.end(), [](auto& a, auto& b) { return a.time < b.time; });

        ParticleSystem& ps = Make();
        ps.maxParticles = 10000;
        ps.bursts = bursts;
        ps.Play();
        ASSERT_EQ(Flat(ps.bursts), Flat(want)) << "round " << round;
        int atZero = 0;
        for (const auto& b : want) atZero += b.time <= 0 ? b.count : 0;
        EXPECT_EQ(ps.particleCount(), atZero) << "round " << round;
    }
}

// The list's room is taken at the first simulated frame: a burst, a replay over living particles and a
// steady rate then emit into it without moving it. Past that room it grows, and the limit still holds.
TEST_F(Particles, RoomIsReadyBeforeTheFirstPlayAndTheLimitHolds) {
    struct Case {
        const char* name;
        std::vector<ParticleBurst> bursts;
        float rate;
        bool loop;
    };
    const Case cases[] = {
        {"one burst", {{0.f, 60}}, 0.f, false},
        {"two bursts", {{0.f, 20}, {0.3f, 25}}, 0.f, false},
        {"rate", {}, 50.f, false},
        {"looping burst", {{0.f, 15}}, 0.f, true},
    };
    for (const Case& c : cases) {
        ParticleSystem& ps = Make();
        ps.bursts = c.bursts;
        ps.rateOverTime = c.rate;
        ps.loop = c.loop;
        ps.duration = 0.5f;
        ps.startLifetime = {0.8f, 1.2f};
        Engine::Get().Frame(1.0 / 60);  // the first simulated frame
        const Particle* first = ps.particles().data();
        EXPECT_NE(first, nullptr) << c.name;
        ps.Play();
        for (int i = 0; i < 30; ++i) Engine::Get().Frame(1.0 / 60);
        ps.Play();  // again, over the living ones
        for (int i = 0; i < 60; ++i) Engine::Get().Frame(1.0 / 60);
        EXPECT_EQ(ps.particles().data(), first) << c.name;
        EXPECT_GT(ps.particleCount(), 0) << c.name;
        ps.Stop(true);
    }

    ParticleSystem& ps = Make();
    ps.bursts = {{0.f, 10}};
    ps.maxParticles = 100;
    Engine::Get().Frame(1.0 / 60);
    ps.Play();
    ps.Emit(500);  // far past the room kept ready: grows, up to the limit
    EXPECT_EQ(ps.particleCount(), 100);
    ps.Emit(1);
    EXPECT_EQ(ps.particleCount(), 100);
}
