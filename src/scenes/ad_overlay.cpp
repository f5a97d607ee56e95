#include "scenes/ad_overlay.h"

#include "platform/sdk/ad_network.h"
#include "platform/ui/canvas.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_text.h"

namespace {
GameObject& Node(const std::string& name, Transform& parent) {
    auto& go = Engine::Get().CreateObject(name, &parent);
    go.AddComponent<UIRect>();
    return go;
}

UIText& Text(const std::string& name, Transform& parent, glm::vec2 anchor, glm::vec2 size, float em, bool bold) {
    auto& go = Node(name, parent);
    go.GetComponent<UIRect>()->Place(anchor, size);
    auto& t = go.AddComponent<UIText>();
    t.fontSize = Em(em);
    t.bold = bold;
    return t;
}
}  // namespace

AdOverlay& AdOverlay::Build(Transform& canvas) {
    auto& root = Node("AdOverlay", canvas);
    root.GetComponent<UIRect>()->Stretch();
    auto& overlay = root.AddComponent<AdOverlay>();

    auto& strip = Node("BannerAd", root.transform());
    auto& stripRect = *strip.GetComponent<UIRect>();
    stripRect.SetAnchors({0, 1}, {1, 1});
    stripRect.pivot = {0.5f, 1};
    stripRect.sizeDelta = {0, Em(2)};
    auto& stripBg = strip.AddComponent<UIImage>();
    stripBg.color = HexColor("#2B2D42");
    auto& stripText = Text("BannerText", strip.transform(), {0.5f, 0.5f}, {Em(20), Em(1.5f)}, 0.7f, false);
    stripText.SetText("Advertisement  ·  More fun games from the studio");
    stripText.color = glm::vec4(1, 1, 1, 0.85f);
    strip.SetActive(false);

    auto& card = Node("InterstitialAd", root.transform());
    card.GetComponent<UIRect>()->Stretch();
    auto& shade = card.AddComponent<UIImage>();
    shade.color = glm::vec4(0.08f, 0.09f, 0.14f, 0.96f);
    auto& panel = Node("Panel", card.transform());
    panel.GetComponent<UIRect>()->Place({0.5f, 0.5f}, {Em(16), Em(20)});
    auto& panelBg = panel.AddComponent<UIImage>();
    panelBg.color = HexColor("#56B4E9");
    panelBg.cornerRadius = Em(1);
    auto& title = Text("Title", panel.transform(), {0.5f, 0.7f}, {Em(14), Em(3)}, 1.6f, true);
    title.SetText("Advertisement");
    title.outline = true;
    auto& body = Text("Body", panel.transform(), {0.5f, 0.45f}, {Em(14), Em(4)}, 0.9f, false);
    body.wrap = true;
    body.SetText("This space shows the publisher's full-screen advert.");
    auto& close = Node("CloseAdButton", card.transform());
    close.GetComponent<UIRect>()->Place({0.9f, 0.95f}, {Em(2.2f), Em(2.2f)});
    auto& closeBg = close.AddComponent<UIImage>();
    closeBg.color = glm::vec4(1, 1, 1, 0.9f);
    closeBg.cornerRadius = Em(1.1f);
    auto& x = Text("X", close.transform(), {0.5f, 0.5f}, {Em(2), Em(2)}, 1.2f, true);
    x.SetText("X");
    x.color = HexColor("#2B2D42");
    close.AddComponent<Button>().onClick = [] { AdNetwork::Get().Close(); };
    close.SetActive(false);
    card.SetActive(false);

    overlay.banner = strip;
    overlay.bannerRect = stripRect;
    overlay.card = card;
    overlay.cardTitle = title;
    overlay.closeButton = close;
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
        bannerRect->sizeDelta.y = ads.bannerHeightPx() / (scale > 0 ? scale : 1.f);
    }
    if (card) card->SetActive(full);
    if (cardTitle && full)
        cardTitle->SetText(ads.fullscreen() == AdNetwork::Fullscreen::Rewarded ? "Rewarded video" : "Advertisement");
    if (closeButton) closeButton->SetActive(full && ads.CanClose());
}
