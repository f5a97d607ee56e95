#pragma once
// Fades the UI text on its object to _startValue and back, forever.
#include "platform/core/object.h"
#include "platform/tween/tween.h"

class BlinkText : public Behaviour {
public:
    float _speed = 0.5f;      // seconds of one fade, out or in
    float _startValue = 0.f;  // the alpha it fades to
    TweenHandle fadeTween;

    void Awake() override;
    void OnDestroy() override;
};
