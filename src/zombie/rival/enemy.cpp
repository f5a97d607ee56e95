/*
 * Runs a rival leader that spawns its own pack and steers without a navmesh agent. Start creates
 * the zombies and the name label, and FixedUpdate stays idle until Begin has gathered the walk
 * points. After that, jittered timers choose a target by wandering or hunting, and fireDO holds
 * both off until Chase ends. zombieAdd and zombieDown keep the pack count, which sets the leader's
 * size and, on reaching zero, starts its removal.
 */
#include "zombie/rival/enemy.h"

#include <algorithm>
#include <limits>

#include "platform/core/engine.h"
#include "zombie/core/game_time.h"
#include "platform/core/random.h"
#include "zombie/core/random_entry.h"
#include "platform/nav/nav_system.h"
#include "zombie/civil/people.h"
#include "zombie/core/zombie_events.h"
#include "zombie/core/zombie_resources.h"
#include "zombie/core/zombie_world.h"
#include "zombie/horde/zombie.h"
#include "zombie/level/game_manage.h"
#include "zombie/rival/name.h"

// Spreads a delay by half either way, so rivals do not all act at once: cd 4 gives 2 to 6.
float enemy::Jitter(float cd) const { return cd + Random::Range(-cd / 2.f, cd / 2.f); }

// The leader list therefore includes this object too, which is why FindClosester skips itself.
void enemy::OnEnable() { ZombieWorld::Get().AddLeader(gameObject()); }

void enemy::Start() {
    // level is how many entries of zombieObj, from the front, may be drawn below; the clamp keeps
    // the random index inside the list. At 0 no pack is spawned.
    level = std::min(level, static_cast<int>(zombieObj.size()));
    if (level == 1) zombieCount = 2;
    if (level >= 1) {
        for (int i = 0; i < zombieCount; ++i) {
            GameObject* go = ZombieResources::Instantiate(
                zombieObj[static_cast<size_t>(Random::Range(0, level))], transform().position());
            if (!go) continue;
            if (auto* z = go->GetComponent<zombie>()) {
                // Each zombie gets this leader's transform as its target, along with its colour,
                // prefab list and level.
                z->target.Reset(&transform());
                z->body = zombieColor;
                z->zombieObj = zombieObj;
                z->level = level;
            }
        }
    }
    StartCoroutine(Begin());
    timeTemp_turn = GameNow() + Jitter(turnCD);
    zombieCountTemp = zombieCount;
    scaleCheck();
    if (GameObject* label = ZombieResources::Instantiate("name", transform().position())) {
        if (auto* n = label->GetComponent<::name>()) {
            n->nameText = nameText;
            n->parentObj.Reset(&transform());
        }
        nameObj.Reset(label);
    }
}

Coroutine enemy::Begin() {
    co_await WaitForSeconds{1.f};
    // No wait follows this, so the walk points are filled before FixedUpdate can run with the flag
    // set.
    beginDO = true;
    enemyWalkPoint.clear();
    for (GameObject* p : ZombieWorld::Get().Tagged("enemyWalkPoint")) enemyWalkPoint.emplace_back(p);
}

Coroutine enemy::Chase(float seconds) {
    co_await WaitForSeconds{seconds};
    // Frees both timers, but sets the next hunt a fresh delay ahead, so the rival can wander
    // between chases.
    fireDO = false;
    timeTemp_check = GameNow() + Jitter(checkCD);
}

void enemy::FixedUpdate() {
    if (!beginDO) return;
    // Wander.
    if (GameNow() > timeTemp_turn && !fireDO) {
        if (!enemyWalkPoint.empty()) {
            auto& p = RandomEntry(enemyWalkPoint);
            // A walk point that no longer exists clears the target, and the rival then stands
            // still until the next pick.
            target.Reset(p ? &p->transform() : nullptr);
        }
        // Restarted even when there are no walk points, so the list is tried again only after
        // another delay.
        timeTemp_turn = GameNow() + Jitter(turnCD);
    }
    // Hunt.
    if (GameNow() > timeTemp_check && !fireDO) {
        GameObject* playerLeader = nullptr;
        ZombieWorld::Get().ForEachLeader([&playerLeader](GameObject& go) {
            if (go.name != "playerTarget") return false;
            playerLeader = &go;
            return true;
        });
        // Without the player's leader in the world there is no hunting at all, not even for
        // civilians.
        if (playerLeader) {
            GameObject* chosen = nullptr;
            float chase = 0;
            // Fixed order of preference: the player's leader within checkPlayerDist, then a
            // civilian, then another leader.
            if (Vec::Distance(playerLeader->transform().position(), transform().position()) < checkPlayerDist) {
                chosen = playerLeader;
                chase = 7;
            } else if (GameObject* c = FindClosester("people")) {
                chosen = c;
                chase = 6;
            } else if (GameObject* l = FindClosester("Player")) {
                chosen = l;
                chase = 7;
            }
            if (chosen) {
                target.Reset(&chosen->transform());
                // Keeps this target for the whole chase; Chase clears the flag after the given
                // seconds.
                fireDO = true;
                StartCoroutine(Chase(chase));
            }
        }
        timeTemp_check = GameNow() + Jitter(checkCD);
    }
    // Move along its facing, turning toward the target.
    if (target) {
        const float dt = Time::deltaTime;
        // Moves along the current facing rather than straight at the target, so a turn becomes a
        // curve.
        glm::vec3 p = transform().position() + transform().forward() * speed * dt;
        // Rivals steer without the navmesh: keep them on its surface, off the buildings.
        NavSystem* nav = Engine::Get().FindSystem<NavSystem>();
        glm::vec3 hit;
        // Only x and z come from the navmesh, and the leader keeps its own height. If no surface
        // lies within 4 units, the step is taken as it is.
        if (nav && nav->hasNavMesh() && nav->SamplePosition(p, 4.f, &hit)) p = glm::vec3(hit.x, p.y, hit.z);
        transform().SetPosition(p);
        glm::vec3 d = target->position() - transform().position();
        // Normalising a near-zero vector would give an invalid rotation, so a leader standing on
        // its target keeps its facing.
        if (glm::dot(d, d) > 1e-8f) {
            const glm::quat look = Quat::LookRotation(glm::normalize(d));
            // Covers a share of the remaining angle each step: at dt 0.02 that is 6 percent, so
            // the turn slows as it lines up.
            transform().SetRotation(Quat::Slerp(transform().rotation(), look, 3.f * dt));
        }
    }
}

GameObject* enemy::FindClosester(const std::string& str) {
    const glm::vec3 from = transform().position();
    GameObject* self = &gameObject();
    if (str == "people") {
        // The squared distance is compared with checkDist itself.
        people* best = ZombieWorld::Get().civilians.Nearest(from, checkDist, [](people&) { return true; });
        if (best) closest.Reset(&best->gameObject());
        return closest.get();
    }
    float distance = std::numeric_limits<float>::infinity();
    auto consider = [&](GameObject& go) {
        if (&go == self) return;
        const glm::vec3 diff = go.transform().position() - from;
        const float d = glm::dot(diff, diff);
        // d is squared, so a checkDist of 100 reaches 10 units.
        if (d < distance && d < checkDist) {
            closest.Reset(&go);
            distance = d;
        }
    };
    if (str == "Player") ZombieWorld::Get().ForEachLeader(consider);
    else
        for (GameObject* go : ZombieWorld::Get().Tagged(str)) consider(*go);
    return closest.get();
}

void enemy::scaleCheck() {
    // Integer division grows the leader one step per ten zombies: 9 gives 1, 10 gives 2, 25 gives
    // 3.
    const int s = zombieCountTemp / 10 + 1;
    transform().SetLocalScale(glm::vec3(static_cast<float>(std::max(1, s))));
}

void enemy::zombieAdd() {
    zombieCountTemp += 1;
    scaleCheck();
}

void enemy::zombieDown() {
    zombieCountTemp -= 1;
    scaleCheck();
    // Announced once: a leader already on its way out must not count as a second destroyed rival.
    if (zombieCountTemp > 0 || announced_) return;
    announced_ = true;
    ZombieEvents::RivalDestroyed(plainName);
    if (gameManage* gm = ZombieWorld::Get().GameManage()) gm->enemyDie(nameText);
    // The labels go at once, while the leader itself stays three more seconds; announced_ keeps
    // later losses from starting this again.
    StartCoroutine(Leave());
    if (nameInUI) Destroy(*nameInUI);
    if (nameObj) Destroy(*nameObj);
}

Coroutine enemy::Leave() {
    co_await WaitForSeconds{3.f};
    Destroy(gameObject());
}
