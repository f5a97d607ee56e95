/*
 * Walks a follower after its formation slot. FixedUpdate gives the slot to the nav agent as
 * destination, eases the transform toward the position the agent reports, turns it to the steering
 * target and from time to time asks the leader for another slot. Start must first take position
 * updates away from the agent, or both would write the transform. SetTeam ties a stray to a team
 * and tells its listener last, when skin and arrow are settled.
 */
#include "ants/ant_child.h"

#include "ants/main_ant.h"
#include "ants/motion.h"
#include "app/game_constant.h"
#include "colony/team.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/nav/nav_mesh_agent.h"

void AntChild::Start() {
    // The base records the layer in currentLayer; this override would lose that without the call.
    Ant::Start();
    if (navMeshAgent) navMeshAgent->updatePosition = false;
}

void AntChild::SetTeam(Team& t) {
    team = &t;
    // A team's followers walk in one formation: one crowd group, so that its updates stay local.
    if (navMeshAgent) navMeshAgent->SetCrowdGroup(static_cast<int>(t.faction));
    InitSkin();
    if (arrow) arrow->SetActive(false);
    if (onAddToTeam) onAddToTeam(*this);
}

void AntChild::FixedUpdate() {
    Transform* slot = target.get();
    if (!slot) {
        if (anim) Stop();
        return;
    }
    glm::vec3 pos = transform().position();
    if (Vec::Distance(pos, slot->position()) <= kStandDistance) {
        Stop();
        return;
    }
    float dt = Time::deltaTime;
    glm::quat rot = transform().rotation();  // read before the move, which makes the pose recompute
    if (navMeshAgent) {
        navMeshAgent->SetDestination(slot->position());
        pos = AntMotion::SmoothDamp(pos, navMeshAgent->nextPosition(), velocity, kSmoothTime, dt);
        transform().SetPosition(pos);
    }
    if (anim) anim->SetBool(Ant::RunParameter(), true);
    FaceTarget(pos, rot);
    changeTime -= dt;
    if (changeTime <= 0.f) {
        // Adding the period instead of setting it keeps the overshoot: -0.01 becomes 1.99. The
        // countdown runs only while walking, as the early returns skip it.
        changeTime += kSlotChangePeriod;
        if (team && team->mainAnt)
            if (Transform* next = team->mainAnt->GetChildTarget()) target.Reset(next);
    }
}

void AntChild::FaceTarget() { FaceTarget(transform().position(), transform().rotation()); }

void AntChild::FaceTarget(const glm::vec3& from, const glm::quat& rotation) {
    if (!navMeshAgent) return;
    auto heading = AntMotion::FlatHeading(from, navMeshAgent->steeringTarget());
    if (!heading) return;
    transform().SetRotation(AntMotion::TurnToward(rotation, *heading, kTurnRate, Time::deltaTime));
}

void AntChild::Stop() {
    if (anim) anim->SetBool(Ant::RunParameter(), false);
}
