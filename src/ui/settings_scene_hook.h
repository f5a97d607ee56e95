#pragma once
// Adds the sound controller and the settings popup to the "Persistent" scene (a PersistentHooks builder).
#include <string>

class Transform;
class PopupSettings;
class SoundController;

namespace SettingsNames {
inline const std::string kPopup = "PopupSettings";
inline const std::string kMusicSwitch = "MusicSwitch";
inline const std::string kSfxSwitch = "SfxSwitch";
inline const std::string kVibrationSwitch = "VibrationSwitch";
inline const std::string kCloseButton = "CloseButton";
}  // namespace SettingsNames

// The sound controller with its three channels: music from the synthesised tune, the effect table.
SoundController& BuildSoundController();
// The settings popup under `canvas`, inactive until shown.
PopupSettings& BuildSettingsPopup(Transform& canvas);
// Both of the above, and the top canvas's popupSettings set to the popup.
void AddSoundAndSettingsToPersistent(Transform& topCanvas);
