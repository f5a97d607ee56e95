// One physics step with 1,000 colliders (400 moving spheres, 600 still trigger boxes) and its contact
// dispatch, with the heap allocations it makes once warm.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

#include "heap_counter.h"

namespace {

// Adds up trigger events through a pointer into the Scene, dereferenced without a check, so count
// must be set before the first step and the Scene must outlive the objects.
struct ContactCounter : Behaviour {
    long* count = nullptr;
    void OnTriggerEnter(Collider&) override { ++*count; }
    void OnTriggerExit(Collider&) override { ++*count; }
};

struct Scene {
    std::vector<Rigidbody*> movers;
    std::vector<glm::vec3> centre;
    // Parallel to movers and centre: index i is the same sphere in each. speed is angular, in
    // radians per second.
    std::vector<float> radius, speed, phase;
    long contacts = 0;
    float t = 0;
};

// 600 trigger boxes the size of nests and cubes on a 60 x 60 map, and 400 spheres walking circles
// across them: kinematic (as ants are moved) or dynamic (steered by velocity).
void Build(Scene& s, bool dynamic) {
    Engine::Reset();
    // The fixed seed and the fixed order of draws give the kinematic and the dynamic run the same
    // layout.
    std::mt19937 rng(7);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    PhysicsWorld& world = PhysicsWorld::Get();
    world.EnsureGround(0.f);
    for (int i = 0; i < 600; ++i) {
        GameObject& go = Engine::Get().CreateObject("box");
        go.transform().SetPosition({uni(-30, 30), 0.3f, uni(-30, 30)});
        go.transform().SetEulerAngles({0, uni(-180, 180), 0});
        auto& box = go.AddComponent<BoxCollider>();
        float side = uni(0.25f, 1.5f);
        box.size = {side, 0.6f, side};
        box.isTrigger = true;
        go.AddComponent<ContactCounter>().count = &s.contacts;
    }
    for (int i = 0; i < 400; ++i) {
        GameObject& go = Engine::Get().CreateObject("sphere");
        s.centre.push_back({uni(-25, 25), 0.35f, uni(-25, 25)});
        s.radius.push_back(uni(2, 8));
        // Dividing a linear speed by the radius gives radians per second: 3 units/s on a circle of
        // radius 6 turns 0.5 rad/s, so wide circles do not move faster.
        s.speed.push_back(uni(2, 4) / s.radius.back());
        s.phase.push_back(uni(0, 6.28f));
        // Starts at angle 0 of its circle, while the first Move already aims at the phase angle;
        // that jump falls into the warm-up.
        go.transform().SetPosition(s.centre.back() + glm::vec3(s.radius.back(), 0, 0));
        auto& sphere = go.AddComponent<SphereCollider>();
        sphere.radius = 0.3f;
        auto& rb = go.AddComponent<Rigidbody>();
        rb.SetIsKinematic(!dynamic);
        rb.SetUseGravity(false);
        go.AddComponent<ContactCounter>().count = &s.contacts;
        s.movers.push_back(&rb);
    }
    Engine::Get().FlushAwake();
}

void Move(Scene& s, bool dynamic) {
    const float dt = Time::fixedDeltaTime;
    // Time advances once per call, so each world.Step needs exactly one Move before it.
    s.t += dt;
    for (size_t i = 0; i < s.movers.size(); ++i) {
        float a = s.phase[i] + s.speed[i] * s.t;
        glm::vec3 at = s.centre[i] + glm::vec3(std::cos(a), 0, std::sin(a)) * s.radius[i];
        // The velocity that closes the gap to the target in one step, measured from the body's
        // real position, so drift is corrected and not summed: a gap of 0.06 with a dt of 0.02
        // gives 3 units/s.
        if (dynamic) s.movers[i]->SetVelocity((at - s.movers[i]->position()) / dt);
        else s.movers[i]->MovePosition(at);
    }
}

void RunStep(benchmark::State& state, bool dynamic) {
    Scene s;
    long long setupStart = HeapAllocations();
    Build(s, dynamic);
    state.counters["allocs_building"] = static_cast<double>(HeapAllocations() - setupStart);  // the counter works
    PhysicsWorld& world = PhysicsWorld::Get();
    for (int i = 0; i < 1500; ++i) {  // warm: arrays and pair caches reach their working size
        Move(s, dynamic);
        world.Step(Time::fixedDeltaTime);
    }
    // Baselines are read after the warm-up, so neither building nor first growth enters the
    // per-step figures.
    long long allocsBefore = HeapAllocations();
    long contactsBefore = s.contacts;
    for (auto _ : state) {
        Move(s, dynamic);
        world.Step(Time::fixedDeltaTime);
    }
    double steps = static_cast<double>(state.iterations());
    state.counters["allocs_per_step"] = static_cast<double>(HeapAllocations() - allocsBefore) / steps;
    state.counters["events_per_step"] = static_cast<double>(s.contacts - contactsBefore) / steps;
    // Unlike the two averages above, this is a snapshot after the last step.
    state.counters["overlaps"] = static_cast<double>(world.contactCount());
    state.counters["colliders"] = static_cast<double>(world.colliderCount());
    if (!HeapCountingEnabled()) state.SetLabel("heap counting off in this build");
    // Must come before s is destroyed, since the contact counters still point at s.contacts.
    Engine::Reset();
}

void BM_PhysicsStep1000(benchmark::State& state) { RunStep(state, false); }
void BM_PhysicsStep1000Dynamic(benchmark::State& state) { RunStep(state, true); }

}  // namespace

BENCHMARK(BM_PhysicsStep1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhysicsStep1000Dynamic)->Unit(benchmark::kMillisecond);
