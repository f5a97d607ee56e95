#pragma once
// Draws the ad network's stand-in adverts in the window: the banner as a strip at the top of the
// screen, and a full-screen card for an interstitial or rewarded video whose close button appears
// once the network allows closing. It only mirrors the network's state each frame, but the card comes in
// over a moment (unscaled), so that what the game showed as the advert was asked for (a result's stamp)
// is seen before the card covers it.
#include "platform/core/engine.h"

class CanvasGroup;
class UIRect;
class UIText;

class AdOverlay : public Behaviour {
public:
    Ref<GameObject> banner;
    Ref<UIRect> bannerRect;
    Ref<GameObject> card;
    Ref<UIText> cardTitle;
    Ref<GameObject> closeButton;
    Ref<CanvasGroup> cardGroup;
    float fadeInSeconds = 0.45f;

    void LateUpdate() override;

    // Builds the overlay under a canvas and returns it.
    static AdOverlay& Build(Transform& canvas);

private:
    float shownAt_ = -1.f;  // unscaled time the card came up; below 0 while it is down
};
