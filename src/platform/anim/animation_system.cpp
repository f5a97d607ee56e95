/*
 * Steps the registered animators once a frame and, in the same pass, closes the gaps left by
 * destroyed ones without changing the order.
 */
#include "platform/anim/animation_system.h"

#include "platform/anim/animator.h"

void AnimationSystem::Register(Animator& animator) { animators_.emplace_back(&animator); }

void AnimationSystem::OnUpdate() {
    // By index: a state hook may add animators while this runs.
    size_t live = 0;
    // The size is read again on each turn, so animators added meanwhile are stepped too.
    for (size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i].get();
        if (!a) continue;
        if (live != i) animators_[live] = animators_[i];
        ++live;
        if (a->isActiveAndEnabled()) a->Step(a->unscaledTime ? Time::unscaledDeltaTime : Time::deltaTime);
    }
    animators_.resize(live);
}
