/*
 * Steers the leader once per frame by writing a direction into the joystick's override, choosing
 * among flight, pursuit and the nearest civilian. The choice is made afresh each frame; only the
 * stuck timer, the sidestep and the last position carry over.
 */
#include "zombie/level/city_pilot.h"

#include <limits>

#include "platform/core/engine.h"
#include "platform/input/joystick.h"
#include "zombie/civil/people.h"
#include "zombie/core/zombie_world.h"
#include "zombie/leader/player.h"
#include "zombie/rival/enemy.h"

void CityPilot::Update() {
    if (!leader || !stick) return;
    const glm::vec3 me = leader->transform().position();
    const float dt = Time::deltaTime;
    if (dt <= 0) return;

    // Pressed against a building: slide sideways for a moment, alternating sides.
    const float moved = glm::length(glm::vec2(me.x - lastPos_.x, me.z - lastPos_.z));
    // Stored before the sidestep's early return, so `moved` spans one frame even right after a
    // sidestep.
    lastPos_ = me;
    if (sidestepFor_ > 0) {
        sidestepFor_ -= dt;
        stick->SetOverride(sidestep_);
        return;
    }

    glm::vec3 goal = me;
    bool any = false;
    const int mine = leader->zombieCountTemp;
    float nearestRival = std::numeric_limits<float>::infinity();
    enemy* rival = nullptr;
    ZombieWorld::Get().ForEachLeader([&](GameObject& go) {
        auto* e = go.GetComponent<enemy>();
        if (!e || e->zombieCountTemp <= 0) return;
        const float d = glm::length(go.transform().position() - me);
        if (d < nearestRival) nearestRival = d, rival = e;
    });
    glm::vec3 dir(0.f);
    // A person gathers a horde before picking a fight: until then every rival is run from.
    const bool ready = mine >= gatherTo;
    // With 12 zombies, a rival of 7 is chased (21 < 24) but one of 8 is not (24 < 24 fails);
    // rivals between the two limits are ignored in favour of civilians.
    if (rival && nearestRival < fleeDist && (rival->zombieCountTemp >= mine || !ready)) {
        dir = me - rival->transform().position();
        any = true;
    } else if (rival && ready && nearestRival < chaseDist && rival->zombieCountTemp * 3 < mine * 2) {
        dir = rival->transform().position() - me;
        any = true;
    } else if (people* c = ZombieWorld::Get().civilians.Nearest(me, std::numeric_limits<float>::infinity(),
                                                                 [](people&) { return true; })) {
        goal = c->transform().position();
        dir = goal - me;
        any = true;
    }
    dir.y = 0;
    // Closer than half a unit counts as arrived; this also keeps a zero vector out of normalize.
    if (!any || glm::dot(dir, dir) < 0.25f) {
        stick->SetOverride(glm::vec2(0.f));
        stuckFor_ = 0;
        return;
    }
    const glm::vec2 want = glm::normalize(glm::vec2(dir.x, dir.z));
    stick->SetOverride(want);
    // Less than a fifth of the expected step counts as stuck, and one faster frame clears the
    // timer.
    stuckFor_ = moved < stick->moveSpeed * dt * 0.2f ? stuckFor_ + dt : 0.f;
    if (stuckFor_ > 0.5f) {
        stuckFor_ = 0;
        sidestepFor_ = 1.2f;
        sidestep_ = (sidestepTurn_++ % 2) ? glm::vec2(want.y, -want.x) : glm::vec2(-want.y, want.x);
    }
}
