#pragma once
// What the city's rules look each other up by: zombies and civilians by grid, the leaders and the level
// controller by registration, so no rule scans every object of the scene.
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/engine.h"
#include "platform/nav/nav_system.h"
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
    // The same leaders handed one by one to `visit` (a GameObject&), with no list made; leaders added
    // while it runs wait for the next call. `visit` returns true to stop there (or returns nothing).
    template <class F>
    void ForEachLeader(F&& visit) {
        // While a visit runs the list only grows (AddLeader leaves its dead entries for later).
        ++visiting_;
        for (size_t i = 0, n = leaders.size(); i < n; ++i) {
            GameObject* go = leaders[i].get();
            if (!IsLiveLeader(go)) continue;
            if constexpr (std::is_same_v<decltype(visit(*go)), bool>) {
                if (visit(*go)) break;
            } else {
                visit(*go);
            }
        }
        --visiting_;
    }
    gameManage* GameManage();

    // The active objects carrying `tag`, in creation order, as FindGameObjectsWithTag gives them. Objects are
    // filed by their tag when the index first sees them (it looks only at objects made since its last call),
    // so a lookup costs the objects of that tag, not the whole scene. A tag changed on an object already
    // seen is not noticed: the city's point tags are set when the points are made.
    std::vector<GameObject*> Tagged(const std::string& tag);

    // Every search scans every object and the points come from a pass over the scene (the benchmarks'
    // yardstick and the tests' reference); the answers are the same.
    void SetPlainScans(bool on) {
        zombies.plainScan = on;
        civilians.plainScan = on;
        plainTags_ = on;
    }

    // The crowd runs on the settings for thousands (see CityCrowd); the ones before come back at unload.
    bool scaledCrowd = false;
    void SaveCrowdSettings(const NavCrowdSettings& s) { savedCrowd_ = s; }
    void OnSceneUnloaded() override;

private:
    static bool IsLiveLeader(const GameObject* go) {
        return go && !go->destroyed() && go->activeInHierarchy() && go->tag == "Player";
    }
    NavCrowdSettings savedCrowd_;
    bool plainTags_ = false;
    int visiting_ = 0;  // leader visits under way
    void FileNewObjects();
    std::map<std::string, std::vector<Ref<GameObject>>> byTag_;
    uint64_t seenUpTo_ = 0;  // highest object id filed so far
};
