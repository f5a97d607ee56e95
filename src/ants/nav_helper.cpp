/*
 * Uses the navigation agent as a planner: SetTarget switches it on, and each fixed step gives it
 * the destination and smooths the transform toward its next position. Arrival switches it off,
 * clears the target and runs the callback, while Stop ends the walk without that call. An empty
 * target means idle, and the step then does nothing.
 */
#include "ants/nav_helper.h"

#include "colony/match_gate.h"
#include "ants/motion.h"
#include "app/game_constant.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/rigidbody.h"

void NavHelper::Start() {
    _rigidbody.Reset(GetComponent<Rigidbody>());
    if (navMeshAgent) navMeshAgent->SetEnabled(false);
}

void NavHelper::SetTarget(Transform* t, NavTargetType targetType, ArrivalCallback callback) {
    target.Reset(t);
    if (_rigidbody) _rigidbody->SetIsKinematic(false);
    onComplete = std::move(callback);
    if (navMeshAgent) {
        // With the agent also writing the position, it would compete with the smoothing in
        // FixedUpdate.
        navMeshAgent->updatePosition = false;
        navMeshAgent->SetEnabled(true);
    }
    currentTargetType = targetType;
}

void NavHelper::FixedUpdate() {
    if (!MatchCanUpdate()) return;
    Transform* t = target.get();
    if (!t) return;
    // At 1.5 units from its target a leader still walks toward sugar but has arrived at a nest.
    currentDistanceStop = currentTargetType == NavTargetType::SUGAR ? distanceStop : distanceStopNest;
    glm::vec3 pos = transform().position();
    if (Vec::Distance(pos, t->position()) > currentDistanceStop) {
        if (navMeshAgent) {
            // Set again every step, since the target may itself be moving.
            navMeshAgent->SetDestination(t->position());
            transform().SetPosition(
                AntMotion::SmoothDamp(pos, navMeshAgent->nextPosition(), velocity, kSmoothTime, Time::deltaTime));
        }
        if (anim) anim->SetBool(Ant::RunParameter(), true);
        FaceTarget();
        return;
    }
    // Arrived.
    target.Reset(nullptr);
    if (navMeshAgent) {
        navMeshAgent->SetEnabled(false);
        navMeshAgent->updatePosition = true;
    }
    StopAnim();
    if (anim) anim->SetBool(Ant::RunParameter(), false);
    // The callback may start a new walk with a new callback; that one is cleared below and never runs.
    if (onComplete) {
        // Moved to a local first, so a SetTarget call inside the callback can assign onComplete
        // without destroying the function being run.
        ArrivalCallback done = std::move(onComplete);
        done();
    }
    onComplete = nullptr;
}

void NavHelper::Stop() {
    // SetTarget undoes this when the next walk starts; arrival leaves the body as it is.
    if (_rigidbody) _rigidbody->SetIsKinematic(true);
    target.Reset(nullptr);
    if (navMeshAgent) navMeshAgent->SetEnabled(false);
    StopAnim();
}

void NavHelper::StopAnim() {
    if (anim) anim->SetBool(Ant::RunParameter(), false);
}

void NavHelper::FaceTarget() {
    if (!navMeshAgent) return;
    // Faces the agent's current steering point, which on a bent path differs from the final
    // target.
    auto heading = AntMotion::FlatHeading(transform().position(), navMeshAgent->steeringTarget());
    if (!heading) return;
    // With a step of 0.02 seconds, 5 * 0.02 turns the ant a tenth of the remaining way, so the
    // turn eases out.
    transform().SetRotation(AntMotion::TurnToward(transform().rotation(), *heading, kTurnRate, Time::deltaTime));
}

void NavHelper::SetSpeed(float speed) {
    if (navMeshAgent) navMeshAgent->speed = speed;
}

void NavHelper::SetAnimator(Animator* animator) { anim.Reset(animator); }
