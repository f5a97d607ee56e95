/*
 * Moves the loading overlay by tweens: each new percentage sends the bar gliding from where it
 * stands, the text follows the bar, and the fade switches the object off once it is transparent.
 */
#include "startup/popup_loading.h"

#include "app/version_info.h"
#include "platform/ui/canvas.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_text.h"

void PopupLoading::Start() {
    if (loadingSlider) loadingSlider->maxValue = 100;
    if (versionInfo) versionInfo->SetText("v" + BuildVersion());
}

void PopupLoading::ShowLoadingScene() {
    gameObject().SetActive(true);
    // An earlier Fade leaves the alpha at 0, so it is put back here.
    if (canvasGroup) canvasGroup->alpha = 1;
    if (loadingSlider) loadingSlider->SetValue(0, false);
    if (percentText) percentText->SetText("");
}

void PopupLoading::SetLoadingPercent(float percent) {
    if (onPercent) onPercent(percent);
    // The old tween stops first, or two would write the bar at once. From 10, a call with 14
    // climbs to 14 in 0.2 s, and 13.7 on the way shows as "13%".
    sliderTween.Kill(false);
    Slider* slider = loadingSlider.get();
    if (!slider) return;
    Ref<Slider> sref = loadingSlider;
    Ref<UIText> tref = percentText;
    sliderTween = Tween::Float([sref] { return sref ? sref->value() : 0.f; },
                               [sref](float v) { if (sref) sref->SetValue(v, false); }, percent, 0.2f, slider,
                               slider->lifeToken().weak())
                      .OnUpdate([sref, tref] {
                          if (!sref || !tref) return;
                          tref->SetText(fmt::format("{}%", static_cast<int>(sref->value())));
                      });
}

void PopupLoading::Fade(std::function<void()> callback) {
    if (onFade) onFade();
    CanvasGroup* group = canvasGroup.get();
    if (!group) return;
    Ref<CanvasGroup> gref = canvasGroup;
    Ref<GameObject> self(gameObject());
    fadeTween = Tween::Float([gref] { return gref ? gref->alpha : 0.f; }, [gref](float a) { if (gref) gref->alpha = a; },
                             0.f, 0.5f, group, group->lifeToken().weak())
                    .OnComplete([callback, self] {
                        // The callback runs while the overlay is still active, and may destroy it,
                        // so self is tested afterwards.
                        if (callback) callback();
                        if (self) self->SetActive(false);
                    });
}
