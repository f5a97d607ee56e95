/*
 * Builds the objects that live on through scene changes and registers them as the persistent
 * scene. The controllers come first, then the top canvas with its loading overlay, because the
 * hooks that follow hang their own objects under that canvas. The advert canvas, the services and
 * the Persistent component close the list. Each object made here directly is marked to survive
 * loads, either by its component's flag or through the engine.
 */
#include "scenes/persistent_scene.h"

#include "startup/popup_loading.h"
#include "app/save_controller.h"
#include "startup/scene_controller.h"
#include "content/resource_controller.h"
#include "platform/core/engine.h"
#include "platform/ui/ui_factory.h"
#include "scenes/ad_overlay.h"
#include "scenes/persistent_hooks.h"
#include "services/service_objects.h"

namespace {
// Full-screen overlay: a warm backdrop, the title, a rounded bar, the percentage and the version.
PopupLoading& BuildLoadingOverlay(Transform& canvas) {
    UIImage& bg = UIFactory::CreatePanel(canvas, "PopupLoading", HexColor("#F4A259"));
    bg.gradientBottom = HexColor("#E07A5F");
    GameObject& root = bg.gameObject();
    // Sits on the overlay's root, so its alpha covers the backdrop and all the texts and the bar
    // together; PopupLoading gets it below.
    auto& group = root.AddComponent<CanvasGroup>();

    UIText& title = UIFactory::CreateText(root.transform(), "Title", "Sugar Colony", Em(2.2f));
    title.GetComponent<UIRect>()->Place({0.5f, 0.62f}, {Em(18), Em(3)});
    title.bold = true;
    title.outline = true;
    UIText& sub = UIFactory::CreateText(root.transform(), "Subtitle", "Gather the sugar, grow the nest", Em(0.9f));
    sub.GetComponent<UIRect>()->Place({0.5f, 0.56f}, {Em(18), Em(1.5f)});

    Slider& slider = UIFactory::CreateSlider(root.transform(), "LoadingSlider", glm::vec4(0, 0, 0, 0.35f),
                                             HexColor("#FFF1C1"), Em(0.6f));
    slider.GetComponent<UIRect>()->Place({0.5f, 0.36f}, {Em(14), Em(1.2f)});
    // The track is 1.2 em high and the fill is inset by 0.15 em on each side, which leaves 0.9 em;
    // the radius of 0.45 em is half of that and keeps the ends fully round. Change the three
    // numbers together.
    slider.fillRect->Stretch(Em(0.15f));
    slider.fillRect->GetComponent<UIImage>()->cornerRadius = Em(0.45f);

    UIText& percent = UIFactory::CreateText(root.transform(), "PercentText", "", Em(1.1f));
    percent.GetComponent<UIRect>()->Place({0.5f, 0.31f}, {Em(8), Em(1.5f)});
    percent.bold = true;
    UIText& version = UIFactory::CreateText(root.transform(), "VersionInfo", "", Em(0.6f), glm::vec4(1, 1, 1, 0.8f));
    version.GetComponent<UIRect>()->Place({0.5f, 0.04f}, {Em(8), Em(1)});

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
    // Set before the catalogue is known to hold anything: the lookup happens when the name is
    // asked for, and an empty catalogue gives an empty name.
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
    // Hidden only after its parts are wired; from here on it is reached through the top canvas's
    // loadingPopup.
    loading.gameObject().SetActive(false);
    top.loadingPopup = loading;

    // Runs once, in the order the builders were added, so a builder must be in the list before
    // this scene is built.
    for (auto& hook : PersistentHooks::builders) hook(topGo.transform());

    // The adverts draw over everything but the loading overlay's fade-in.
    auto& adsGo = eng.CreateObject("AdCanvas");
    adsGo.AddComponent<UIRect>();
    adsGo.AddComponent<Canvas>().sortingOrder = 200;
    // This object carries only a rectangle and a canvas, with no behaviour whose flag could be set
    // as above, so the engine is told directly.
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
