#pragma once
// The music, effects and vibration switches as the save record holds them. Read at every use, so a
// flipped switch applies from the next sound or pulse on.
struct SettingData;

namespace SoundSettings {
// The save record's settings (created on first read), or nullptr while no save controller is up.
SettingData* Saved();
// Without a save controller the switches read as a fresh record has them: on.
bool IsBgmOn();
bool IsSfxOn();
bool IsVibrateOn();
}  // namespace SoundSettings
