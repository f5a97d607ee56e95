/*
 * Keeps an agent's requests and the last simulated state, and leaves the simulation itself to
 * NavSystem. Methods that need the crowd go through system_ and, when it is null, fall back to the
 * transform or to local state. Warp and SetNextPosition take baseOffset off the given position,
 * while nextPosition and steeringTarget add it back to ground-level results.
 */
#include "platform/nav/nav_mesh_agent.h"

#include <algorithm>
#include <limits>

#include "platform/core/engine.h"
#include "platform/nav/nav_system.h"

NavMeshAgent::~NavMeshAgent() {
    if (system_) system_->Unregister(*this);
}

void NavMeshAgent::OnEnable() { NavSystem::Get().Register(*this); }

void NavMeshAgent::OnDisable() {
    if (system_) system_->Unregister(*this);
    // A switched-off agent forgets its path, as it would its place in the crowd.
    hasDestination_ = false;
    destinationDirty_ = false;
}

bool NavMeshAgent::SetDestination(const glm::vec3& pos) {
    if (destroyed() || !enabled() || !gameObject().activeInHierarchy()) return false;
    destination_ = pos;
    hasDestination_ = true;
    // For an agent on the navmesh without a path this flag alone makes pathPending() true, so
    // remainingDistance() reads infinite, not 0, straight after the call.
    destinationDirty_ = true;
    return true;
}

void NavMeshAgent::ResetPath() {
    hasDestination_ = false;
    destinationDirty_ = false;
    if (system_) system_->ResetPath(*this);
    else ClearPathState();
}

bool NavMeshAgent::Warp(const glm::vec3& pos) {
    const glm::vec3 ground = pos - glm::vec3(0, baseOffset, 0);
    if (system_) return system_->Warp(*this, ground);
    transform().SetPosition(pos);
    return false;
}

glm::vec3 NavMeshAgent::nextPosition() const {
    if (crowdIndex_ < 0) return transform().position();
    glm::vec3 ahead(0.f);
    if (system_ && system_->intervalOf(*this) > 0) {
        // Between crowd updates: on along the velocity, never past the end of the path.
        float t = std::min(system_->sinceLastStep(*this), system_->intervalOf(*this));
        ahead = velocity_ * t;
        // With remaining_ 0.5 and a step 2 long, the step is scaled by 0.25 to end on the path's
        // end; len > 0 keeps the division valid.
        float len = glm::length(ahead);
        if (hasPath_ && pathEndKnown_ && len > remaining_ && len > 0) ahead *= remaining_ / len;
    }
    return simPosition_ + ahead + glm::vec3(0, baseOffset, 0);
}

void NavMeshAgent::SetCrowdGroup(int hint) {
    if (hint == groupHint_) return;
    groupHint_ = hint;
    if (system_) system_->Regroup(*this);
}

void NavMeshAgent::SetRelaxed(bool relaxed) {
    if (relaxed == relaxed_) return;
    relaxed_ = relaxed;
    if (system_) system_->Regroup(*this);
}

void NavMeshAgent::SetNextPosition(const glm::vec3& pos) {
    const glm::vec3 ground = pos - glm::vec3(0, baseOffset, 0);
    if (system_) system_->MoveSimulated(*this, ground);
    else if (updatePosition) transform().SetPosition(pos);
}

glm::vec3 NavMeshAgent::steeringTarget() const {
    if (!hasCorner_) return nextPosition();
    return steeringCorner_ + glm::vec3(0, baseOffset, 0);
}

float NavMeshAgent::remainingDistance() const {
    if (pathPending()) return std::numeric_limits<float>::infinity();
    return hasPath_ ? remaining_ : 0.f;
}

float NavMeshAgent::effectiveLeash() const {
    if (leashDistance > 0) return leashDistance;
    // With the default radius 0.5 and speed 3.5 this is max(1, 1.05) = 1.05 units.
    return std::max(2.f * radius, 0.3f * speed);
}

void NavMeshAgent::ClearPathState() {
    hasPath_ = false;
    pathPending_ = false;
    hasCorner_ = false;
    holding_ = false;
    remaining_ = 0;
    velocity_ = glm::vec3(0.f);
    pathEndKnown_ = false;
}
