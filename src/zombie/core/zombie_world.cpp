#include "zombie/core/zombie_world.h"

#include <algorithm>

#include "zombie/level/game_manage.h"

void ZombieWorld::AddLeader(GameObject& go) {
    leaders.erase(std::remove_if(leaders.begin(), leaders.end(), [](const Ref<GameObject>& r) { return !r; }),
                  leaders.end());
    for (const auto& r : leaders)
        if (r.get() == &go) return;  // enabled again
    leaders.emplace_back(&go);
}

std::vector<GameObject*> ZombieWorld::Leaders() {
    std::vector<GameObject*> out;
    for (auto& r : leaders)
        if (r && !r->destroyed() && r->activeInHierarchy() && r->CompareTag("Player")) out.push_back(r.get());
    return out;
}

gameManage* ZombieWorld::GameManage() {
    if (!manage)
        if (GameObject* go = Engine::Get().FindWithTag("gameManage")) manage.Reset(go->GetComponent<gameManage>());
    return manage.get();
}
