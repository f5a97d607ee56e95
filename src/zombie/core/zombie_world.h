#pragma once
// What the city's rules look each other up by: zombies and civilians by grid, the leaders and the level
// controller by registration, so no rule scans every object of the scene.
#include <vector>

#include "platform/core/engine.h"
#include "zombie/core/tag_index.h"

class zombie;
class people;
class gameManage;

class ZombieWorld : public EngineSystem {
public:
    static ZombieWorld& Get() { return Engine::Get().System<ZombieWorld>(); }

    TagIndex<zombie> zombies;
    TagIndex<people> civilians;
    // Objects tagged "Player" in creation order (the player's leader, and the rivals, who carry the tag too).
    std::vector<Ref<GameObject>> leaders;
    Ref<gameManage> manage;

    void AddLeader(GameObject& go);
    // The live leaders, in creation order.
    std::vector<GameObject*> Leaders();
    gameManage* GameManage();
};
