#pragma once
// The match HUD and popups as UI trees of the platform's components, and the tutorial's overlay.
// Buttons carry clear names so a scripted player finds and presses them as a person would:
// "ConfirmButton" (mission popup), "NextLevelButton" and "RetryButton" (result popup, and the
// tutorial's "NextLevelButton"), "PauseButton".
#include <optional>
#include <string>

#include "platform/core/object.h"
#include "ui/hud_layout.h"

class Catalogue;
class PopupResult;
class PopupWin;
class BasePopup;
class ScoreBoard;
class UIText;

namespace HudNames {
inline const std::string kConfirmButton = "ConfirmButton";
inline const std::string kNextLevelButton = "NextLevelButton";
inline const std::string kRetryButton = "RetryButton";
inline const std::string kPauseButton = "PauseButton";
}  // namespace HudNames

struct MatchHud {
    Ref<GameObject> canvas;
    Ref<ScoreBoard> scoreBoard;
    Ref<UIText> levelText;
    Ref<UIText> countDownText;
    Ref<GameObject> popupMission;
    Ref<UIText> missionText;
    Ref<PopupWin> popupWin;
    Ref<BasePopup> popupLose;
    Ref<PopupResult> popupResult;
    Ref<GameObject> tooHeavyText;
};

// The HUD layout of the content folder (hud.json; an empty folder: the content root's content/, as the
// catalogue finds it); a broken file is logged naming the file and the field and stops the game as
// broken content does, and nothing is returned.
std::optional<HudLayout> LoadHudLayout(const std::string& contentDirectory);

// The "Game" scene's canvas: level text, scoreboard, countdown, joystick, pause button, the mission
// popup, the win banner and the result popup (all popups start hidden), placed as the layout says.
// confettiParent carries the result popup's confetti in the world (the camera); its camera follow is
// given the scene's "Map" to frame the view within. The tutorial's HUD does the same for the camera.
MatchHud BuildMatchHud(const Catalogue& catalogue, const HudLayout& layout, Transform& confettiParent);

struct TutorialHud {
    Ref<GameObject> canvas;
    Ref<GameObject> ribbon;
    Ref<UIText> guideText;
    Ref<GameObject> nextLvButton;
    Ref<GameObject> handGuide;
    Ref<GameObject> tooHeavyText;
};
TutorialHud BuildTutorialHud(const HudLayout& layout);

// The first Button named `name` under an active object, for scripted players and tests.
class Button;
Button* FindButton(const std::string& name);
// Presses a button as a click does; false when it is missing, hidden or not interactable.
bool PressButton(const std::string& name);
