/*
 * Hooks one shared click handler onto the button beside it in Start and takes it off again in
 * OnDestroy.
 */
#include "ui/button_sound.h"

#include "platform/core/log.h"
#include "platform/ui/selectable.h"
#include "sound/sound_controller.h"
#include "sound/vibration.h"

void ButtonSound::OnClickFeedback() {
    Vibration::VibratePop();
    if (SoundController* sound = SoundController::Instance()) sound->Play(SoundEnum::BUTTON_CLICK, false);
}

void ButtonSound::Start() {
    Button* button = GetComponent<Button>();
    if (!button) {
        Log::Warning("[ButtonSound] '{}' has no button to give click feedback to", gameObject().name);
        return;
    }
    // Without a button this stays empty, and OnDestroy then has nothing to remove.
    button_.Reset(button);
    listener_ = button->onClick.AddListener(&ButtonSound::OnClickFeedback);
}

void ButtonSound::OnDestroy() {
    if (Button* button = button_.get()) button->onClick.RemoveListener(listener_);
}

ButtonSound& AddButtonSound(GameObject& buttonObject) {
    // Returning the existing component keeps a second call from doubling the pulse and sound.
    if (auto* existing = buttonObject.GetComponent<ButtonSound>()) return *existing;
    return buttonObject.AddComponent<ButtonSound>();
}
