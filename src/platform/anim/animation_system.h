#pragma once
// Steps every active animator once a frame, after Update, in the order they first became active.
#include <vector>

#include "platform/core/engine.h"

class Animator;

class AnimationSystem : public EngineSystem {
public:
    static AnimationSystem& Get() { return Engine::Get().System<AnimationSystem>(); }

    // Room for a crowded scene's animators up front: objects made in play add to the list.
    AnimationSystem() { animators_.reserve(4096); }

    void Register(Animator& animator);
    void OnUpdate() override;
    int count() const { return static_cast<int>(animators_.size()); }

private:
    std::vector<Ref<Animator>> animators_;
};
