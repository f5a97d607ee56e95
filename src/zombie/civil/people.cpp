#include "zombie/civil/people.h"

#include <algorithm>
#include <limits>

#include "platform/core/engine.h"
#include "zombie/core/game_time.h"
#include "platform/core/random.h"
#include "platform/physics/physics_world.h"
#include "zombie/core/random_entry.h"
#include "zombie/core/zombie_resources.h"
#include "zombie/core/zombie_world.h"
#include "zombie/horde/zombie.h"
#include "zombie/nav/controller_pet_zoo.h"

namespace {
// With no zombie nearer than this a civilian walks at the crowd's relaxed pace; it is back to the full pace
// once one comes within the alert distance (at least twice its afraidDist, so it never flees relaxed). Its
// rules still run every step: only its walking is updated less often.
constexpr float kAlertDist = 20.f;
constexpr float kRelaxMargin = 4.f;
// Civilians pass through one another: no rule acts on their contacts, and a crowded street has thousands.
constexpr int kPeopleLayer = 9;
}  // namespace

void people::Awake() {
    gameObject().layer = kPeopleLayer;
    PhysicsWorld& physics = PhysicsWorld::Get();
    if (!physics.GetIgnoreLayerCollision(kPeopleLayer, kPeopleLayer)) physics.IgnoreLayerCollision(kPeopleLayer, kPeopleLayer);
}

void people::OnEnable() {
    world_ = &ZombieWorld::Get();
    world_->civilians.Add(*this);
}
void people::OnDisable() {
    ZombieWorld::Get().civilians.Remove(*this);
    world_ = nullptr;
}

void people::Start() {
    if (ani) {
        ani->SetInteger("afraid", 0);
        ani->SetTrigger("run");
    }
    enemyWalkPoint.clear();
    for (GameObject* p : ZombieWorld::Get().Tagged("enemyWalkPoint")) enemyWalkPoint.emplace_back(p);
    if (!enemyWalkPoint.empty()) {
        auto& p = RandomEntry(enemyWalkPoint);
        targetWalk.Reset(p ? &p->transform() : nullptr);
    }
    timeTemp_turn = GameNow() + turnCD + Random::Range(-turnCD / 2.f, turnCD / 2.f);
}

GameObject* people::FindClosestEnemy() {
    ZombieWorld& w = world_ ? *world_ : ZombieWorld::Get();
    ::zombie* best = w.zombies.NearestKept(transform().position(), near_);
    // The handle is set only when the answer changes: most steps it does not.
    if (best && closest.get() != &best->gameObject()) closest.Reset(&best->gameObject());
    return closest.get();
}

void people::FixedUpdate() {
    // Cowering at the flight marker, for as long as it lasts.
    if (target) {
        if (GameNow() > timeTempNav) {
            if (Vec::Distance(transform().position(), target->position()) < 1.0f && ani)
                ani->SetInteger("afraid", Random::Range(1, 4));
            timeTempNav = GameNow() + 0.5f;
        }
        return;
    }
    if (GameObject* found = FindClosestEnemy(); zombie.get() != found) zombie.Reset(found);
    if (!zombie) {
        if (cpz) cpz->SetRelaxed(true);
        return;
    }
    const glm::vec3 me = transform().position();
    const glm::vec3 z = zombie->transform().position();
    const float dist = Vec::Distance(me, z);
    if (cpz) {
        const float alert = std::max(kAlertDist, 2.f * afraidDist);
        cpz->SetRelaxed(dist > (cpz->relaxed() ? alert : alert + kRelaxMargin));
    }
    if (dist < afraidDist) {
        // Flee: face the zombie, drop a marker behind, run to it.
        glm::vec3 d = z - me;
        d.y = 0;
        if (glm::dot(d, d) > 1e-8f) transform().SetRotation(Quat::LookRotation(glm::normalize(d)));
        GameObject* mark = ZombieResources::Instantiate("peoplePoint", me, transform().rotation());
        if (mark) {
            const float run = Random::Range(runDist - 3.f, runDist + 3.f);
            mark->transform().SetPosition(mark->transform().position() - mark->transform().forward() * run);
            target.Reset(&mark->transform());
        }
        if (ani) {
            ani->SetInteger("afraid", 0);
            ani->SetTrigger("run");
        }
        if (mark && cpz) cpz->SetDestination(mark->transform().position());
        timeTempNav = GameNow() + 0.5f;
        zombie.Reset(nullptr);
        return;
    }
    if (GameNow() > timeTemp_turn) {
        if (ani) {
            ani->SetInteger("afraid", 0);
            ani->SetTrigger("run");
        }
        if (!enemyWalkPoint.empty()) {
            auto& p = RandomEntry(enemyWalkPoint);
            targetWalk.Reset(p ? &p->transform() : nullptr);
        }
        timeTemp_turn = GameNow() + turnCD + Random::Range(-turnCD / 2.f, turnCD / 2.f);
    }
    if (targetWalk && cpz) cpz->SetDestination(targetWalk->position());
}
