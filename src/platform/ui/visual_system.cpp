/*
 * Steps the enabled particle effects of active objects, each on its chosen clock, and drops dead
 * references when a scene unloads.
 */
#include "platform/ui/visual_system.h"

void VisualSystem::OnUpdate() {
    for (auto& ref : particleSystems()) {
        ParticleSystem* p = ref.get();
        if (!p->enabled || !p->gameObject().activeInHierarchy()) continue;
        p->Simulate(p->useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime);
    }
}

void VisualSystem::OnSceneUnloaded() {
    Prune(cameras_);
    Prune(models_);
    Prune(lines_);
    Prune(texts_);
    Prune(particles_);
}
