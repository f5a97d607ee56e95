#pragma once
// Object pool: spawn instances of named templates, despawn them for reuse.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/engine.h"

// A template builds one fresh object (and its children) the first time the pool needs one.
struct PoolTemplate {
    std::string name;
    std::function<GameObject&()> build;
};

// Told when it leaves or returns to the pool (beyond OnEnable/OnDisable).
class IPoolable {
public:
    virtual ~IPoolable() = default;
    virtual void OnSpawned() {}
    virtual void OnDespawned() {}
};

class Pool : public EngineSystem {
public:
    static Pool& Get() { return Engine::Get().System<Pool>(); }

    void RegisterTemplate(PoolTemplate t);
    bool HasTemplate(const std::string& name) const { return templates_.count(name) > 0; }

    GameObject& Spawn(const std::string& templateName, Transform* parent = nullptr);
    GameObject& Spawn(const std::string& templateName, const glm::vec3& pos, const glm::quat& rot,
                      Transform* parent = nullptr);
    // Deactivates it and keeps it for the next Spawn of its template; objects not from the pool are destroyed.
    void Despawn(GameObject& go);
    void DespawnAll();
    // Builds `count` idle instances ahead of need (inactive, in the pool); Spawn hands them out in the
    // order they were built, after any despawned ones, as if each had been built when first asked for.
    // `prepare` may finish each one (e.g. add a component it would otherwise add on first use).
    void Prewarm(const std::string& templateName, int count, const std::function<void(GameObject&)>& prepare = {});
    bool IsSpawned(const GameObject& go) const;

    int CountSpawned(const std::string& templateName) const;
    int CountIdle(const std::string& templateName) const;
    int CountCreated(const std::string& templateName) const;

    void OnSceneUnloaded() override;

private:
    struct Entry {
        std::vector<Ref<GameObject>> idle;
        int created = 0;
        int spawned = 0;
    };
    std::map<std::string, PoolTemplate> templates_;
    std::map<std::string, Entry> entries_;
    std::map<const GameObject*, std::string> owner_;  // instance -> template name
    Ref<GameObject> root_;
};
