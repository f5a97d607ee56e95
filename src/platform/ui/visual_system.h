#pragma once
// Keeps track of the world visuals (cameras, models, lines, world texts, particle effects) for the
// renderer and steps the particle effects every frame, window or not.
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/camera.h"
#include "platform/ui/line_renderer.h"
#include "platform/ui/model_renderer.h"
#include "platform/ui/particle_system.h"
#include "platform/ui/text_mesh_3d.h"

class VisualSystem : public EngineSystem {
public:
    static VisualSystem& Get() { return Engine::Get().System<VisualSystem>(); }

    void Register(Camera& c) { cameras_.emplace_back(&c); }
    void Register(ModelRenderer& m) { models_.emplace_back(&m); }
    void Register(LineRenderer& l) { lines_.emplace_back(&l); }
    void Register(TextMesh3D& t) { texts_.emplace_back(&t); }
    void Register(ParticleSystem& p) { particles_.emplace_back(&p); }

    // Live components in creation order (destroyed ones are dropped on the way).
    const std::vector<Ref<Camera>>& cameras() { return Prune(cameras_); }
    const std::vector<Ref<ModelRenderer>>& models() { return Prune(models_); }
    const std::vector<Ref<LineRenderer>>& lines() { return Prune(lines_); }
    const std::vector<Ref<TextMesh3D>>& texts() { return Prune(texts_); }
    const std::vector<Ref<ParticleSystem>>& particleSystems() { return Prune(particles_); }

    void OnUpdate() override;
    void OnSceneUnloaded() override;

private:
    template <class T> static std::vector<Ref<T>>& Prune(std::vector<Ref<T>>& v) {
        std::erase_if(v, [](const Ref<T>& r) { return !r; });
        return v;
    }
    std::vector<Ref<Camera>> cameras_;
    std::vector<Ref<ModelRenderer>> models_;
    std::vector<Ref<LineRenderer>> lines_;
    std::vector<Ref<TextMesh3D>> texts_;
    std::vector<Ref<ParticleSystem>> particles_;
};
