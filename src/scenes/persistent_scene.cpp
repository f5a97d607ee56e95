#include "scenes/persistent_scene.h"

#include "app/popup_loading.h"
#include "app/save_controller.h"
#include "app/scene_controller.h"
#include "content/resource_controller.h"
#include "platform/core/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_text.h"
#include "scenes/ad_overlay.h"
#include "scenes/persistent_hooks.h"
#include "services/service_objects.h"

namespace {
GameObject& UiObject(const std::string& name, Transform& parent) {
    auto& go = Engine::Get().CreateObject(name, &parent);
    go.AddComponent<UIRect>();
    return go;
}

UIText& Label(const std::string& name, Transform& parent, glm::vec2 anchor, glm::vec2 size, float fontSize, bool bold) {
    auto& go = UiObject(name, parent);
    go.GetComponent<UIRect>()->Place(anchor, size);
    auto& t = go.AddComponent<UIText>();
    t.fontSize = fontSize;
    t.bold = bold;
    t.color = Colors::white;
    return t;
}

// Full-screen overlay: a warm backdrop, the title, a rounded bar, the percentage and the version.
PopupLoading& BuildLoadingOverlay(Transform& canvas) {
    auto& root = UiObject("PopupLoading", canvas);
    root.GetComponent<UIRect>()->Stretch();
    auto& bg = root.AddComponent<UIImage>();
    bg.color = HexColor("#F4A259");
    bg.gradientBottom = HexColor("#E07A5F");
    auto& group = root.AddComponent<CanvasGroup>();

    auto& title = Label("Title", root.transform(), {0.5f, 0.62f}, {Em(18), Em(3)}, Em(2.2f), true);
    title.SetText("Sugar Colony");
    title.outline = true;
    auto& sub = Label("Subtitle", root.transform(), {0.5f, 0.56f}, {Em(18), Em(1.5f)}, Em(0.9f), false);
    sub.SetText("Gather the sugar, grow the nest");

    auto& barGo = UiObject("LoadingSlider", root.transform());
    barGo.GetComponent<UIRect>()->Place({0.5f, 0.36f}, {Em(14), Em(1.2f)});
    auto& track = barGo.AddComponent<UIImage>();
    track.color = glm::vec4(0, 0, 0, 0.35f);
    track.cornerRadius = Em(0.6f);
    auto& fillGo = UiObject("Fill", barGo.transform());
    auto& fillRect = *fillGo.GetComponent<UIRect>();
    fillRect.Stretch(Em(0.15f));
    auto& fill = fillGo.AddComponent<UIImage>();
    fill.color = HexColor("#FFF1C1");
    fill.cornerRadius = Em(0.45f);
    auto& slider = barGo.AddComponent<Slider>();
    slider.fillRect = fillRect;

    auto& percent = Label("PercentText", root.transform(), {0.5f, 0.31f}, {Em(8), Em(1.5f)}, Em(1.1f), true);
    auto& version = Label("VersionInfo", root.transform(), {0.5f, 0.04f}, {Em(8), Em(1)}, Em(0.6f), false);
    version.color = glm::vec4(1, 1, 1, 0.8f);

    auto& popup = root.AddComponent<PopupLoading>();
    popup.loadingSlider = slider;
    popup.percentText = percent;
    popup.canvasGroup = group;
    popup.versionInfo = version;
    return popup;
}

void BuildPersistent() {
    auto& eng = Engine::Get();

    auto& saveGo = eng.CreateObject("SaveController");
    saveGo.AddComponent<SaveController>().dontDestroyOnLoad = true;

    auto& resGo = eng.CreateObject("ResourceController");
    resGo.AddComponent<ResourceController>().dontDestroyOnLoad = true;
    SaveController::firstSkinName = [] {
        auto* rc = ResourceController::Instance();
        return rc && !rc->antSkins.empty() ? rc->antSkins.front().skinName : std::string();
    };

    auto& scGo = eng.CreateObject("SceneController");
    scGo.AddComponent<SceneController>().dontDestroyOnLoad = true;

    auto& topGo = eng.CreateObject("TopCanvas");
    topGo.AddComponent<UIRect>();
    topGo.AddComponent<Canvas>().sortingOrder = 100;
    auto& top = topGo.AddComponent<TopCanvas>();
    top.dontDestroyOnLoad = true;
    PopupLoading& loading = BuildLoadingOverlay(topGo.transform());
    loading.gameObject().SetActive(false);
    top.loadingPopup = loading;

    for (auto& hook : PersistentHooks::builders) hook(topGo.transform());

    // The adverts draw over everything but the loading overlay's fade-in.
    auto& adsGo = eng.CreateObject("AdCanvas");
    adsGo.AddComponent<UIRect>();
    adsGo.AddComponent<Canvas>().sortingOrder = 200;
    eng.DontDestroyOnLoad(adsGo);
    AdOverlay::Build(adsGo.transform());

    BuildServiceObjects();

    auto& startGo = eng.CreateObject("Persistent");
    startGo.AddComponent<Persistent>();
    eng.DontDestroyOnLoad(startGo);
}
}  // namespace

void RegisterPersistentScene() {
    Engine::Get().RegisterScene({SceneController::SCENE_PERSISTENT, BuildPersistent, nullptr});
}
