/*
 * Builds the advert strip and full-screen card once, then copies the ad network's state onto them
 * in every LateUpdate. The component sits on the root and switches only child objects on and off,
 * so hiding an advert does not stop the updates that will show the next one. The close button just
 * tells the network; the card goes when a later update sees the network's state change.
 */
#include "scenes/ad_overlay.h"

#include <algorithm>

#include "platform/sdk/ad_network.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_factory.h"
#include "ui/button_sound.h"

AdOverlay& AdOverlay::Build(Transform& canvas) {
    UIRect& root = UIFactory::CreateRect(canvas, "AdOverlay");
    auto& overlay = root.gameObject().AddComponent<AdOverlay>();

    UIImage& strip = UIFactory::CreatePanel(root.transform(), "BannerAd", HexColor("#2B2D42"));
    auto& stripRect = *strip.GetComponent<UIRect>();
    // Anchored along the whole top edge with the pivot at its top, so the strip keeps the canvas's
    // width and a larger sizeDelta.y grows it downwards.
    stripRect.SetAnchors({0, 1}, {1, 1});
    stripRect.pivot = {0.5f, 1};
    stripRect.sizeDelta = {0, Em(2)};
    UIText& stripText = UIFactory::CreateText(strip.transform(), "BannerText",
                                              "Advertisement  ·  More fun games from the studio", Em(0.7f),
                                              glm::vec4(1, 1, 1, 0.85f));
    stripText.GetComponent<UIRect>()->Place({0.5f, 0.5f}, {Em(20), Em(1.5f)});
    strip.gameObject().SetActive(false);

    UIImage& card = UIFactory::CreatePanel(root.transform(), "InterstitialAd", glm::vec4(0.08f, 0.09f, 0.14f, 0.96f));
    UIImage& panel = UIFactory::CreatePanel(card.transform(), "Panel", HexColor("#56B4E9"), Em(1));
    panel.GetComponent<UIRect>()->Place({0.5f, 0.5f}, {Em(16), Em(20)});
    UIText& title = UIFactory::CreateText(panel.transform(), "Title", "Advertisement", Em(1.6f));
    title.GetComponent<UIRect>()->Place({0.5f, 0.7f}, {Em(14), Em(3)});
    title.bold = true;
    title.outline = true;
    UIText& body =
        UIFactory::CreateText(panel.transform(), "Body", "This space shows the publisher's full-screen advert.", Em(0.9f));
    body.GetComponent<UIRect>()->Place({0.5f, 0.45f}, {Em(14), Em(4)});
    body.wrap = true;
    Button& close = UIFactory::CreateButton(card.transform(), "CloseAdButton", "X", glm::vec4(1, 1, 1, 0.9f),
                                            HexColor("#2B2D42"), Em(1.2f));
    close.GetComponent<UIRect>()->Place({0.9f, 0.95f}, {Em(2.2f), Em(2.2f)});
    // Half the button's 2.2 em side, which rounds the square into a circle.
    close.GetComponent<UIImage>()->cornerRadius = Em(1.1f);
    close.onClick = [] { AdNetwork::Get().Close(); };
    AddButtonSound(close.gameObject());
    close.gameObject().SetActive(false);
    card.gameObject().SetActive(false);

    overlay.banner = strip.gameObject();
    overlay.bannerRect = stripRect;
    overlay.card = card.gameObject();
    overlay.cardTitle = title;
    overlay.closeButton = close.gameObject();
    // The group sits on the card itself, so its alpha covers the panel, the texts and the close
    // button together.
    overlay.cardGroup = card.gameObject().AddComponent<CanvasGroup>();
    return overlay;
}

void AdOverlay::LateUpdate() {
    auto& ads = AdNetwork::Get();
    bool full = ads.fullscreenShowing();
    if (banner) banner->SetActive(ads.bannerVisible() && !full);
    if (bannerRect && ads.bannerVisible()) {
        // The banner's height is in screen pixels; the canvas works in reference units.
        auto* canvas = gameObject().GetComponentInParent<Canvas>();
        float scale = canvas ? canvas->ScaleFactor(Screen::size()) : 1.f;
        // For example, a banner of 100 pixels on a canvas scaled by 2 becomes 50 units. A scale of
        // zero counts as 1 to avoid dividing by it.
        bannerRect->sizeDelta.y = ads.bannerHeightPx() / (scale > 0 ? scale : 1.f);
    }
    if (card) card->SetActive(full);
    // Cleared whenever no full-screen advert shows, so the next one records its own start and
    // fades in again.
    if (!full) shownAt_ = -1.f;
    else if (shownAt_ < 0.f) shownAt_ = Time::unscaledTime;
    if (CanvasGroup* g = cardGroup.get()) {
        // At 0.225 s of the default 0.45 s, u is 0.5 and alpha 0.25. A fade time of zero or less
        // shows the card at full alpha at once.
        const float u = full && fadeInSeconds > 0.f ? std::clamp((Time::unscaledTime - shownAt_) / fadeInSeconds, 0.f, 1.f) : 1.f;
        g->alpha = u * u;  // eased in: the first moments stay clear
    }
    if (cardTitle && full)
        cardTitle->SetText(ads.fullscreen() == AdNetwork::Fullscreen::Rewarded ? "Rewarded video" : "Advertisement");
    if (closeButton) closeButton->SetActive(full && ads.CanClose());
}
