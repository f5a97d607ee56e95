#pragma once
// Loads "Tutorial" or "Game" in single mode behind the loading overlay.
#include <string>

#include "app/singleton.h"
#include "platform/core/coroutine.h"

class SceneController : public Singleton<SceneController> {
public:
    static inline const std::string SCENE_PERSISTENT = "Persistent";
    static inline const std::string SCENE_TUTORIAL = "Tutorial";
    static inline const std::string SCENE_GAME = "Game";

    // Starts the loading routine and returns at once.
    void LoadScene(const std::string& sceneName);
    Coroutine LoadSceneCoroutine(std::string sceneName);
};

class TopCanvas : public Singleton<TopCanvas> {
public:
    Ref<class PopupLoading> loadingPopup;
    Ref<Behaviour> popupSettings;  // the settings popup, shown by the pause command
};

class GameCanvas : public Singleton<GameCanvas> {
public:
    Ref<GameObject> tooHeavyText;
};

class LevelController : public Singleton<LevelController> {};

// The start-up behaviour of the "Persistent" scene.
class Persistent : public Behaviour {
public:
    void Start() override;
};
