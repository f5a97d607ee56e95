#include "platform/anim/animation_system.h"

#include "platform/anim/animator.h"

void AnimationSystem::Register(Animator& animator) { animators_.emplace_back(&animator); }

void AnimationSystem::OnUpdate() {
    // By index: a state hook may add animators while this runs.
    size_t live = 0;
    for (size_t i = 0; i < animators_.size(); ++i) {
        Ref<Animator> ref = animators_[i];
        Animator* a = ref.get();
        if (!a) continue;
        animators_[live++] = ref;
        if (a->isActiveAndEnabled()) a->Step(a->unscaledTime ? Time::unscaledDeltaTime : Time::deltaTime);
    }
    animators_.resize(live);
}
