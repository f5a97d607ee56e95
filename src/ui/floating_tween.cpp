#include "ui/floating_tween.h"

#include "platform/core/engine.h"

void FloatingTween::Start() {
    if (!PlayOnStart) return;
    Transform& t = transform();
    // Along the object's own up, expressed in its parent's frame like the local position.
    if (MoveNegative) t.SetLocalPosition(t.localPosition() + t.localRotation() * glm::vec3(0, 1, 0) * (-0.5f * MoveHeight));
    if (StartDelay > 0) {
        Ref<FloatingTween> self(this);
        waitTween = Tween::DelayedCall(
            StartDelay,
            [self] {
                if (FloatingTween* f = self.get()) f->Bob();
            },
            /*ignoreTimeScale=*/true);
    } else {
        Bob();
    }
}

// One endless linear phase from 0 to 2 drives both legs, so the loop keeps exact time and the
// current leg is always known (an in-out-sine rise below 1, the mirrored fall above).
void FloatingTween::Bob() {
    bob_.Kill(false);
    Transform& t = transform();
    baseY_ = t.localPosition().y;
    phase_ = 0;
    Ref<FloatingTween> self(this);
    bob_ = Tween::Float([] { return 0.f; },
                        [self](float p) {
                            FloatingTween* f = self.get();
                            if (!f) return;
                            f->phase_ = p;
                            float leg = p <= 1.f ? p : 2.f - p;
                            f->SetHeight(f->baseY_ + f->MoveHeight * Evaluate(Ease::InOutSine, leg));
                        },
                        2.f, 2.f * TimeFX, &t, t.lifeToken().weak())
               .SetEase(Ease::Linear)
               .SetLoops(-1, LoopType::Restart);
}

void FloatingTween::SetHeight(float y) {
    glm::vec3 p = transform().localPosition();
    p.y = y;
    transform().SetLocalPosition(p);
}

void FloatingTween::CompleteTweens() {
    waitTween.Kill(false);
    if (bob_.IsActive()) {
        SetHeight(baseY_ + (phase_ <= 1.f ? MoveHeight : 0.f));
        bob_.Kill(false);
    }
    Tween::KillTarget(&transform(), /*complete=*/true);
}

void FloatingTween::ResetFx() {
    CompleteTweens();
    Bob();
}

void FloatingTween::Kill() { CompleteTweens(); }

void FloatingTween::OnDestroy() {
    Tween::KillTarget(&transform(), /*complete=*/false);
    bob_.Kill(false);
    waitTween.Kill(false);
}
