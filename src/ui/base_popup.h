#pragma once
// Base of every popup: Show enables it, Hide disables it, and each enabling scales its content in
// (0.5 s, out-back, on unscaled time so it plays while the game is paused).
#include "platform/core/object.h"
#include "platform/tween/tween.h"

class BasePopup : public Behaviour {
public:
    Ref<Transform> scaleContent;
    TweenHandle scaleTween;

    static constexpr float kScaleInSeconds = 0.5f;

    virtual void Show();
    virtual void Hide();

    void OnEnable() override;
    void OnDestroy() override;
};
