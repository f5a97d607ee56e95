/*
 * Starts the game and changes scenes behind the overlay: Persistent checks the controllers and the
 * catalogue, then picks the tutorial or the game, and SceneController's coroutine runs the load
 * while it feeds the overlay percentages of its own making.
 */
#include "startup/scene_controller.h"

#include <algorithm>

#include "startup/popup_loading.h"
#include "app/save_controller.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "content/resource_controller.h"
#include "services/ads_manager.h"
#include "sound/vibration.h"

void SceneController::LoadScene(const std::string& sceneName) { StartCoroutine(LoadSceneCoroutine(sceneName)); }

// The name is taken by value, since the coroutine can outlive the string LoadScene was given.
Coroutine SceneController::LoadSceneCoroutine(std::string sceneName) {
    auto x = Engine::Get().LoadSceneAsync(sceneName);
    TopCanvas* top = TopCanvas::Instance();
    PopupLoading* loadingPopup = top ? top->loadingPopup.get() : nullptr;
    if (!loadingPopup) {
        Log::Error("[SceneController] no loading overlay; loading {} without it", sceneName);
        co_return;
    }
    Ref<PopupLoading> popup(loadingPopup);
    int fakePercent = 10;
    popup->ShowLoadingScene();
    popup->SetLoadingPercent(10);
    // Activation is held back so that the new scene waits for a full bar and the half-second pause
    // after it.
    x->allowSceneActivation = false;
    while (!x->isDone) {
        if (x->progress >= 0.9f) {
            while (fakePercent < 100) {
                // The sum is clamped so the bar ends on exactly 100: 98 plus 4 gives 100, which
                // ends the loop.
                fakePercent = std::clamp(fakePercent + Random::Range(1, 5), 0, 100);
                // Frames pass between these calls, so the popup is tested each time.
                if (popup) popup->SetLoadingPercent(static_cast<float>(fakePercent));
                co_await NextFrame{};
            }
            co_await WaitForSeconds{0.5f};
            x->allowSceneActivation = true;
            if (popup) popup->Fade();
        }
        co_await NextFrame{};
    }
}

void Persistent::Start() {
    Application::targetFrameRate = 60;
    Vibration::Init();
    auto* save = SaveController::Instance();
    auto* scenes = SceneController::Instance();
    if (!save || !scenes) {
        Log::Error("[Persistent] start-up is missing its controllers");
        return;
    }
    // A broken catalogue has already asked the app to quit; no match may start on it.
    if (auto* rc = ResourceController::Instance(); !rc || !rc->loaded()) {
        Log::Error("[Persistent] the content catalogue is not loaded; not starting");
        return;
    }
    SaveData& data = save->GetSaveData();
    // An unfinished tutorial returns here, before the banner ad is asked for.
    if (!data.completeTutorial) {
        scenes->LoadScene(SceneController::SCENE_TUTORIAL);
        return;
    }
    scenes->LoadScene(SceneController::SCENE_GAME);
    AdsManager::LoadAndShowSmartBannerAd();
}
