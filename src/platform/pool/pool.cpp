/*
 * Recycles scene objects by template name. An instance moves between the caller's parent, where it
 * is active, and a shared inactive "[Pool]" object, where it waits in its template's idle list;
 * Spawn, Prewarm and Despawn drive that cycle. The owner map ties each built instance to its
 * template, which is how Despawn finds the right list and tells pooled objects from foreign ones.
 * A scene unload drops the instances and counts but keeps the templates.
 */
#include "platform/pool/pool.h"

#include "platform/core/log.h"

// Registering a name again replaces its builder for later builds; instances already made under
// that name stay in circulation.
void Pool::RegisterTemplate(PoolTemplate t) {
    std::string name = t.name;
    templates_[name] = std::move(t);
}

GameObject& Pool::Spawn(const std::string& templateName, Transform* parent) {
    return Spawn(templateName, glm::vec3(0), glm::quat(1, 0, 0, 0), parent);
}

GameObject& Pool::Spawn(const std::string& templateName, const glm::vec3& pos, const glm::quat& rot, Transform* parent) {
    auto& entry = entries_[templateName];
    GameObject* go = nullptr;
    // Takes the most recently returned instance first. A reference that yields null is dropped and
    // the next one is tried, so the loop ends with a usable object or an empty list.
    while (!entry.idle.empty() && !go) {
        go = entry.idle.back().get();
        entry.idle.pop_back();
    }
    if (!go) {
        auto it = templates_.find(templateName);
        if (it == templates_.end()) {
            // An unknown name still gives the caller a valid, placed object. It is not entered in
            // owner_, so Despawn later destroys it instead of pooling it, and the counts ignore
            // it.
            Log::Error("pool: no template named '{}'", templateName);
            GameObject& empty = Engine::Get().CreateObject(templateName, parent);
            empty.transform().SetPosition(pos);
            empty.transform().SetRotation(rot);
            return empty;
        }
        // Built inactive, so its behaviours wake once it is placed.
        go = &it->second.build();
        go->SetActive(false);
        ++entry.created;
        owner_[go] = templateName;
    }
    // Parent and pose are set while the instance is still inactive, so nothing enabled by
    // SetActive sees the previous user's position. OnSpawned comes last, after activation and the
    // flush.
    go->transform().SetParent(parent, false);
    go->transform().SetPosition(pos);
    go->transform().SetRotation(rot);
    ++entry.spawned;
    go->SetActive(true);
    Engine::Get().FlushAwake();
    for (auto* p : go->GetComponentsInChildren<IPoolable>(true)) p->OnSpawned();
    return *go;
}

void Pool::Prewarm(const std::string& templateName, int count, const std::function<void(GameObject&)>& prepare) {
    if (count <= 0) return;
    auto it = templates_.find(templateName);
    if (it == templates_.end()) {
        Log::Error("pool: no template named '{}'", templateName);
        return;
    }
    if (!root_) {
        GameObject& r = Engine::Get().CreateObject("[Pool]");
        r.SetActive(false);
        root_.Reset(&r);
    }
    auto& entry = entries_[templateName];
    std::vector<Ref<GameObject>> built;
    built.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        GameObject& go = it->second.build();
        go.SetActive(false);
        go.transform().SetParent(&root_->transform(), false);
        ++entry.created;
        owner_[&go] = templateName;
        if (prepare) prepare(go);
        // Held aside until the loop ends, then inserted reversed at the front. With X already
        // idle, building A, B, C gives the list C, B, A, X, and Spawn hands out X, A, B, C.
        built.emplace_back(&go);
    }
    // Spawn takes from the back: the first built goes out first, despawned instances before them all.
    entry.idle.reserve(entry.idle.size() + built.size());
    entry.idle.insert(entry.idle.begin(), built.rbegin(), built.rend());
}

bool Pool::IsSpawned(const GameObject& go) const {
    auto it = owner_.find(&go);
    return it != owner_.end() && go.activeSelf();
}

void Pool::Despawn(GameObject& go) {
    if (go.destroyed()) return;
    auto it = owner_.find(&go);
    if (it == owner_.end()) {
        Engine::Get().Destroy(go);
        return;
    }
    auto& entry = entries_[it->second];
    // A second Despawn of the same object must stop here, or it would sit in the list twice, go
    // out to two callers and lower the spawned count twice.
    for (auto& r : entry.idle)
        if (r.get() == &go) return;  // already in the pool
    // The hooks run while the object is still active and under its old parent.
    for (auto* p : go.GetComponentsInChildren<IPoolable>(true)) p->OnDespawned();
    go.SetActive(false);
    if (!root_) {
        GameObject& r = Engine::Get().CreateObject("[Pool]");
        r.SetActive(false);
        root_.Reset(&r);
    }
    go.transform().SetParent(&root_->transform(), false);
    --entry.spawned;
    entry.idle.emplace_back(&go);
}

void Pool::DespawnAll() {
    // Collected first because Despawn runs OnDespawned hooks, which could spawn and so change
    // owner_ during the walk.
    std::vector<GameObject*> live;
    for (auto& [go, name] : owner_)
        if (!go->destroyed() && go->activeSelf()) live.push_back(const_cast<GameObject*>(go));
    for (auto* go : live) Despawn(*go);
}

int Pool::CountSpawned(const std::string& n) const {
    // Uses find, not operator[], so asking about an unknown name gives 0 and adds no entry.
    auto it = entries_.find(n);
    return it == entries_.end() ? 0 : it->second.spawned;
}
int Pool::CountIdle(const std::string& n) const {
    auto it = entries_.find(n);
    return it == entries_.end() ? 0 : static_cast<int>(it->second.idle.size());
}
int Pool::CountCreated(const std::string& n) const {
    auto it = entries_.find(n);
    return it == entries_.end() ? 0 : it->second.created;
}

void Pool::OnSceneUnloaded() {
    // Instances went with the scene; templates stay registered.
    owner_.clear();
    entries_.clear();
    root_ = nullptr;
}
