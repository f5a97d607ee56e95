/*
 * Runs the player's horde: begin sets the level and spawns the starting members, and createZombie
 * binds them to this leader. zombieCountTemp is the shared tally; spawning, captures and losses
 * change it, and scaleCheck turns it into the spread of the points the horde follows. The
 * templates in zombieObj must be filled before begin, since the level cap and the spawning both
 * depend on them.
 */
#include "zombie/leader/player.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/nav/nav_system.h"
#include "platform/storage/settings_store.h"
#include "zombie/core/zombie_events.h"
#include "zombie/core/zombie_resources.h"
#include "zombie/core/zombie_world.h"
#include "zombie/horde/zombie.h"
#include "zombie/level/game_manage.h"

void player::OnEnable() { ZombieWorld::Get().AddLeader(gameObject()); }

void player::begin() {
    level = std::min(Prefs::GetInt("level"), static_cast<int>(zombieObj.size()));
    for (int i = 0; i < zombieCount; ++i) createZombie();
    scaleCheck();
    for (int i = 0; i <= 10; ++i) speedLevel[static_cast<size_t>(i)] = 3.0f + 0.3f * static_cast<float>(i);
    const int s = std::clamp(Prefs::GetInt("speedLevel"), 0, 10);  // a stored value out of range must not index past the table
    if (etc) etc->moveSpeed = speedLevel[static_cast<size_t>(s)];
}

void player::createZombie() {
    if (zombieObj.empty()) return;
    const int n = std::max(1, level);
    // The cap at the list's size keeps the draw within the templates, and level 0 is lifted to 1.
    const int pick = Random::Range(0, std::min(n, static_cast<int>(zombieObj.size())));
    GameObject* go = ZombieResources::Instantiate(zombieObj[static_cast<size_t>(pick)], transform().position());
    if (!go) return;
    if (auto* z = go->GetComponent<zombie>()) {
        z->target.Reset(&transform());
        z->body = zombieColor;
        z->isPlayer = true;
        z->zombieObj = zombieObj;
        z->level = level;
    }
    // A template that failed to spawn has returned above and is not counted.
    zombieCountTemp += 1;
}

void player::scaleCheck() {
    // Integer division: 9 zombies give scale 1, 10 give 2 and 25 give 3.
    const int s = zombieCountTemp / 10 + 1;
    if (targetPoints) targetPoints->SetLocalScale(glm::vec3(static_cast<float>(std::max(1, s))));
}

void player::zombieDown() {
    zombieCountTemp -= 1;
    scaleCheck();
    if (zombieCountTemp <= 0) {
        if (jiantou) jiantou->SetActive(false);
        ZombieEvents::PlayerHordeEmpty();
        if (gameManage* gm = ZombieWorld::Get().GameManage()) gm->gameLose();
    }
}

void player::zombieAdd() {
    zombieCountTemp += 1;
    scaleCheck();
}

void player::addZombie() {
    createZombie();
    scaleCheck();
}

void player::LateUpdate() {
    // The joystick moves the leader freely; it must not walk into the buildings.
    NavSystem* nav = Engine::Get().FindSystem<NavSystem>();
    if (!nav || !nav->hasNavMesh()) return;
    glm::vec3 p = transform().position(), hit;
    // Just x and z are corrected, so the leader keeps its height; the tolerance avoids rewriting a
    // position already on the mesh.
    if (nav->SamplePosition(p, 4.f, &hit) && (std::abs(hit.x - p.x) > 1e-4f || std::abs(hit.z - p.z) > 1e-4f))
        transform().SetPosition(glm::vec3(hit.x, p.y, hit.z));
}
