/*
 * Ties each switch to a stored setting: the setting's state is loaded into the switch, then a
 * callback that inverts the setting is installed. OnEnable gets there through Bind, which a flag
 * limits to one run; later clicks reach the callbacks through SliderButton. Hiding the popup also
 * puts the game back to normal speed.
 */
#include "ui/popup_settings.h"

#include "app/save_data.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "sound/sound_controller.h"
#include "sound/sound_settings.h"

namespace {
SLIDER_STATE SwitchStateFor(bool on) { return on ? SLIDER_STATE::ON : SLIDER_STATE::OFF; }

SoundController* SoundForSwitch(const char* which) {
    SoundController* sc = SoundController::Instance();
    // Callers must test the result for null; the switch still changes its face without a
    // controller.
    if (!sc) Log::Warning("[PopupSettings] no sound controller: the {} switch changes nothing", which);
    return sc;
}
}  // namespace

void PopupSettings::OnEnable() {
    BasePopup::OnEnable();
    Bind();
}

void PopupSettings::Bind() {
    // A second pass would call SetState with the callbacks already in place, and that would invert
    // the settings.
    if (bound_) return;
    bound_ = true;
    BindSwitches();
}

// Each switch gets its setting's state before its callback: the callbacks invert a setting, so this
// order is what keeps a switch and its setting in step.
void PopupSettings::BindSwitches() {
    if (SliderButton* sfx = audioSliderButton.get()) {
        sfx->SetState(SwitchStateFor(SoundSettings::IsSfxOn()));
        sfx->onStateSwitch = [] {
            if (SoundController* sc = SoundForSwitch("effects")) sc->SwitchSFX();
        };
    }
    if (SliderButton* music = musicSliderButton.get()) {
        music->SetState(SwitchStateFor(SoundSettings::IsBgmOn()));
        music->onStateSwitch = [] {
            if (SoundController* sc = SoundForSwitch("music")) sc->SwitchBGM();
        };
    }
    if (SliderButton* vibra = vibraSliderButton.get()) {
        vibra->SetState(SwitchStateFor(SoundSettings::IsVibrateOn()));
        vibra->onStateSwitch = [] {
            if (SettingData* s = SoundSettings::Saved()) s->isVibrateOn = !s->isVibrateOn;
            else Log::Warning("[PopupSettings] no save record: the vibration switch is not kept");
        };
    }
}

void PopupSettings::OpenOtherGame() {
    if (!openOtherGame) return;
    // Hiding first sets the time scale back to 1 before the other game takes over.
    Hide();
    openOtherGame();
}

void PopupSettings::Hide() {
    BasePopup::Hide();
    Time::timeScale = 1.f;
}
