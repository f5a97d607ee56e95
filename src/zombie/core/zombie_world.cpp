/*
 * Answers who the leaders are, where the level controller is and which objects carry a tag, from
 * lists it keeps itself. Leaders register through AddLeader and are checked for being live at each
 * visit, while tagged objects are filed by rising id the next time a lookup runs. It also gives
 * the crowd its former settings back when the scene unloads.
 */
#include "zombie/core/zombie_world.h"

#include <algorithm>

#include "zombie/level/game_manage.h"

// Dead entries are dropped only while no visit runs: ForEachLeader walks by index, and an erase
// would shift the entries under it.
void ZombieWorld::AddLeader(GameObject& go) {
    if (visiting_ == 0)
        leaders.erase(std::remove_if(leaders.begin(), leaders.end(), [](const Ref<GameObject>& r) { return !r; }),
                      leaders.end());
    for (const auto& r : leaders)
        if (r.get() == &go) return;  // enabled again
    leaders.emplace_back(&go);
}

std::vector<GameObject*> ZombieWorld::Leaders() {
    std::vector<GameObject*> out;
    ForEachLeader([&out](GameObject& go) { out.push_back(&go); });
    return out;
}

gameManage* ZombieWorld::GameManage() {
    if (!manage)
        if (GameObject* go = Engine::Get().FindWithTag("gameManage")) manage.Reset(go->GetComponent<gameManage>());
    return manage.get();
}

void ZombieWorld::FileNewObjects() {
    const auto& objs = Engine::Get().objects();
    // Objects stay in creation order: walk back to the first one already filed.
    size_t i = objs.size();
    while (i > 0 && objs[i - 1]->id() > seenUpTo_) --i;
    for (; i < objs.size(); ++i) {
        GameObject& go = *objs[i];
        if (!go.destroyed() && !go.tag.empty()) {
            auto& list = byTag_[go.tag];
            // Dropped entries are swept when they pile up, keeping the order of the rest.
            if (list.size() >= 64 && list.size() % 64 == 0)
                std::erase_if(list, [](const Ref<GameObject>& r) { return !r; });
            list.emplace_back(&go);
        }
        seenUpTo_ = go.id();
    }
}

std::vector<GameObject*> ZombieWorld::Tagged(const std::string& tag) {
    if (plainTags_) return Engine::Get().FindGameObjectsWithTag(tag);
    FileNewObjects();
    std::vector<GameObject*> out;
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return out;
    // The filed entries may since have died, been switched off or changed their tag, so each is
    // checked again.
    for (const auto& r : it->second)
        if (r && !r->destroyed() && r->activeInHierarchy() && r->tag == tag) out.push_back(r.get());
    return out;
}

void ZombieWorld::OnSceneUnloaded() {
    // Without the flag no settings were put aside, and restoring would overwrite the crowd's with
    // defaults.
    if (!scaledCrowd) return;
    scaledCrowd = false;
    if (NavSystem* nav = Engine::Get().FindSystem<NavSystem>()) nav->settings = savedCrowd_;
}
