#pragma once
// The loading overlay: a bar and a percentage that count up while a scene loads, then fade out.
#include <functional>

#include "platform/core/engine.h"
#include "platform/tween/tween.h"

class Slider;
class UIText;
class CanvasGroup;

class PopupLoading : public Behaviour {
public:
    Ref<Slider> loadingSlider;
    Ref<UIText> percentText;
    Ref<CanvasGroup> canvasGroup;
    Ref<UIText> versionInfo;

    void Start() override;

    void ShowLoadingScene();
    void SetLoadingPercent(float percent);
    void Fade(std::function<void()> callback = nullptr);

    // Told of every percentage set and of the fade (the headless run prints them).
    static inline std::function<void(float)> onPercent;
    static inline std::function<void()> onFade;

private:
    TweenHandle sliderTween;
    TweenHandle fadeTween;
};
