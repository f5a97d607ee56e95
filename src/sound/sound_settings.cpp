/*
 * Reads the sound and vibration switches from the save record; without one, each getter takes its
 * answer from a default SettingData, so the defaults are defined in one place.
 */
#include "sound/sound_settings.h"

#include "app/save_controller.h"

namespace SoundSettings {
SettingData* Saved() {
    SaveController* save = SaveController::Instance();
    // Points into the save data itself: SoundController flips its switches by writing through this
    // pointer.
    return save ? &save->GetSaveData().GetSettingData() : nullptr;
}

bool IsBgmOn() {
    SettingData* s = Saved();
    return s ? s->isBgmOn : SettingData{}.isBgmOn;
}

bool IsSfxOn() {
    SettingData* s = Saved();
    return s ? s->isSfxOn : SettingData{}.isSfxOn;
}

bool IsVibrateOn() {
    SettingData* s = Saved();
    return s ? s->isVibrateOn : SettingData{}.isVibrateOn;
}
}  // namespace SoundSettings
