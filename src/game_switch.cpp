/*
 * Stores callbacks in the settings popup and the zombie game; installing them switches nothing,
 * and the controllers are looked up when the player leaves.
 */
#include "game_switch.h"

#include <utility>

#include "app/save_controller.h"
#include "platform/core/engine.h"
#include "services/ads_manager.h"
#include "sound/sound_settings.h"
#include "startup/scene_controller.h"
#include "ui/popup_settings.h"
#include "zombie/app/zombie_game.h"

void InstallGameSwitch(std::function<bool()> zombieReady) {
    PopupSettings::openOtherGame = [ready = std::move(zombieReady)] {
        // An empty function, such as main's nullptr, counts as ready; a refusal returns before the
        // banner is hidden.
        if (ready && !ready()) return;
        AdsManager::HideBannerAd();
        Engine::Get().LoadScene(ZombieGame::kMenuScene);
    };
    ZombieGame::effectsOn() = [] { return SoundSettings::IsSfxOn(); };
    ZombieGame::onLeave() = [] {
        AdsManager::UnhideBannerAd();
        SceneController* scenes = SceneController::Instance();
        SaveController* save = SaveController::Instance();
        // Without both controllers the tutorial flag can't be read, so this falls back to the ant
        // game's normal first scene.
        if (!scenes || !save) return Engine::Get().LoadScene(SceneController::SCENE_PERSISTENT);
        scenes->LoadScene(save->GetSaveData().completeTutorial ? SceneController::SCENE_GAME
                                                               : SceneController::SCENE_TUTORIAL);
    };
}
