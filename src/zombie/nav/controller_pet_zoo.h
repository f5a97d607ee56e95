#pragma once
// Walks a character over the navmesh through its agent, and can make it hop: the agent's height offset
// rises and falls under gravity while it keeps walking.
#include <glm/glm.hpp>

#include "platform/core/coroutine.h"
#include "platform/nav/nav_mesh_agent.h"

class ControllerPetZoo : public Behaviour {
public:
    Ref<NavMeshAgent> agent;
    float jump_power = 20;
    float gravity_multiplier = 1;
    float base_height = 0;
    float base_offset = 0;

    void Start() override;
    void Update() override;

    void SetDestination(const glm::vec3& pos);
    // Walks at the crowd's relaxed pace (fewer, longer moves) while nothing near needs a quick reaction.
    void SetRelaxed(bool relaxed) {
        if (agent) agent->SetRelaxed(relaxed);
    }
    bool relaxed() const { return agent && agent->relaxed(); }
    void JumpOverFence(float power);
    bool hopping() const { return hopping_; }

private:
    Coroutine Hop(float p);
    bool hopping_ = false;
};
