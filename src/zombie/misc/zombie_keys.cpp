#include "zombie/misc/zombie_keys.h"

#include "platform/input/gamepad.h"
#include "platform/input/input.h"
#include "platform/ui/selectable.h"

namespace {
bool Open(const Ref<GameObject>& panel) { return panel && panel->activeInHierarchy(); }

// Presses the button as a tap does, when it is on screen and usable.
bool Press(const Ref<Button>& b) {
    if (!b || !b->gameObject().activeInHierarchy() || !b->IsInteractable()) return false;
    b->OnClick();
    return true;
}

bool Confirm() {
    return Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::Space) ||
           Gamepad::GetButtonDown(GamepadButton::Confirm);
}
}  // namespace

void cityKeys::Update() {
    if (Input::GetKeyDown(KeyCode::Escape) || Gamepad::GetButtonDown(GamepadButton::Pause)) {
        if (Open(pausePanel)) Press(resume);
        else if (!Open(winPanel) && !Open(losePanel)) Press(pause);
        return;
    }
    if (Confirm()) {
        if (Open(pausePanel)) Press(resume);
        else if (Open(winPanel)) Press(next);
        else if (Open(losePanel)) Press(retry);
        return;
    }
    // Heal and add only in play: not behind the pause panel, where a finger cannot reach them either.
    if (Open(pausePanel)) return;
    if (Input::GetKeyDown(KeyCode::H) || Gamepad::GetButtonDown(GamepadButton::ShoulderLeft)) Press(recover);
    if (Input::GetKeyDown(KeyCode::Z) || Gamepad::GetButtonDown(GamepadButton::ShoulderRight)) Press(addZombie);
}

void menuKeys::Update() {
    if (Open(noMoneyPanel)) {
        if (Confirm() || Gamepad::GetButtonDown(GamepadButton::Back)) Press(noMoneyOk);
        return;
    }
    if (Input::GetKeyDown(KeyCode::LeftArrow) || Gamepad::GetButtonDown(GamepadButton::Left)) Press(previous);
    else if (Input::GetKeyDown(KeyCode::RightArrow) || Gamepad::GetButtonDown(GamepadButton::Right)) Press(next);
    else if (Confirm()) Press(play);
}
