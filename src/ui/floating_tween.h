#pragma once
// Bobs its object up and down forever: up by MoveHeight over TimeFX, back down over TimeFX.
#include "platform/core/object.h"
#include "platform/tween/tween.h"

class FloatingTween : public Behaviour {
public:
    float MoveHeight = 100.f;  // in the parent's local units
    float TimeFX = 0.5f;       // seconds of one rise, and of one fall
    float StartDelay = 0.2f;   // unscaled seconds before the bob starts
    bool PlayOnStart = true;
    bool MoveNegative = false;  // bob around the placed position instead of above it
    TweenHandle waitTween;      // the pending start

    void Start() override;
    void OnDestroy() override;

    // Finishes the current leg, then bobs afresh from there.
    void ResetFx();
    // Finishes the current leg and stops.
    void Kill();

private:
    void Bob();
    void CompleteTweens();
    void SetHeight(float y);  // local height, the rest of the position kept

    TweenHandle bob_;
    float baseY_ = 0;
    float phase_ = 0;  // 0..1 rising, 1..2 falling
};
