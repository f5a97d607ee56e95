/*
 * Passes destinations to the agent and adds hops by changing only its height offset. Start records
 * the agent's own offset, Hop changes base_height frame by frame, and Update writes the sum of
 * both back to the agent.
 */
#include "zombie/nav/controller_pet_zoo.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"
#include "zombie/nav/city_crowd.h"

void ControllerPetZoo::Start() {
    if (agent) CityCrowd::Follow(NavSystem::Get());
    base_height = 0;
    base_offset = agent ? agent->baseOffset : 0.f;
}

void ControllerPetZoo::Update() {
    if (agent) agent->baseOffset = base_offset + base_height;
}

void ControllerPetZoo::SetDestination(const glm::vec3& pos) {
    if (agent) agent->SetDestination(pos);
}

void ControllerPetZoo::JumpOverFence(float power) { StartCoroutine(Hop(power)); }

Coroutine ControllerPetZoo::Hop(float p) {
    hopping_ = true;
    // Starts just above zero, since the loop below runs only while the height is positive.
    base_height = 0.1f;
    while (base_height > 0) {
        const float dt = Time::deltaTime;
        const float g = PhysicsWorld::Get().gravity().y * gravity_multiplier;
        // The upward speed decays while it is positive; below zero the factor clamps to 0.
        const float t = std::clamp(p * 0.2f * dt, 0.f, 1.f);
        // With p 20, gravity -9.81 and dt 0.02, t is 0.08: p drops to 18.4, then to about 18.2,
        // and the height goes from 0.1 to about 0.27.
        p = p + (0.f - p) * t;
        p = p + g * dt;
        base_height += p * dt;
        base_height += g * dt;  // gravity acts on the height a second time, directly
        if (base_height <= 0) break;
        co_await NextFrame{};
    }
    base_height = 0;
    hopping_ = false;
}
