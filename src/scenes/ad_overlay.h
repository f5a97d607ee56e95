#pragma once
// Draws the ad network's stand-in adverts in the window: the banner as a strip at the top of the
// screen, and a full-screen card for an interstitial or rewarded video whose close button appears
// once the network allows closing. It only mirrors the network's state each frame.
#include "platform/core/engine.h"

class UIRect;
class UIText;

class AdOverlay : public Behaviour {
public:
    Ref<GameObject> banner;
    Ref<UIRect> bannerRect;
    Ref<GameObject> card;
    Ref<UIText> cardTitle;
    Ref<GameObject> closeButton;

    void LateUpdate() override;

    // Builds the overlay under a canvas and returns it.
    static AdOverlay& Build(Transform& canvas);
};
