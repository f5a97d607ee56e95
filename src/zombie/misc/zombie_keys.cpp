/*
 * Turns key and pad presses into clicks on the on-screen buttons, for the city and for the menu.
 * Each Update looks at which panel is open to decide which button a key means, and Press then
 * clicks it only if a tap could. The city part also tracks the device last used and relabels its
 * key chips when that changes.
 */
#include "zombie/misc/zombie_keys.h"

#include "platform/core/engine.h"
#include "platform/input/gamepad.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_text.h"

namespace {
bool Open(const Ref<GameObject>& panel) { return panel && panel->activeInHierarchy(); }

// Presses the button as a tap does, when it is on screen and usable.
bool Press(const Ref<Button>& b) {
    // Refuses a missing, hidden or disabled button, so a key cannot get past a cool-down that
    // makes its button non-interactable.
    if (!b || !b->gameObject().activeInHierarchy() || !b->IsInteractable()) return false;
    b->OnClick();
    return true;
}

bool Confirm() {
    return Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::Space) ||
           Gamepad::GetButtonDown(GamepadButton::Confirm);
}
}  // namespace

std::string_view CityKeyLabel(CityKey key, ZombieDevice device) {
    if (device == ZombieDevice::Keyboard) {
        switch (key) {
            case CityKey::Heal: return "H";
            case CityKey::Add: return "Z";
            case CityKey::Pause: return "Esc";
            case CityKey::Confirm: return "Enter";
        }
    }
    if (device == ZombieDevice::Gamepad) {
        switch (key) {
            case CityKey::Heal: return GamepadButtonLabel(GamepadButton::ShoulderLeft);
            case CityKey::Add: return GamepadButtonLabel(GamepadButton::ShoulderRight);
            case CityKey::Pause: return GamepadButtonLabel(GamepadButton::Pause);
            case CityKey::Confirm: return GamepadButtonLabel(GamepadButton::Confirm);
        }
    }
    // The pointer has no keys; the empty label is what makes ShowChips hide the chip.
    return "";
}

// Only the starting guess, kept until NoteDevice sees some input.
void cityKeys::Awake() { device_ = Application::isMobilePlatform ? ZombieDevice::Pointer : ZombieDevice::Keyboard; }

void cityKeys::NoteDevice() {
    const InputSystem* input = Engine::Get().FindSystem<InputSystem>();
    const GamepadSystem* pads = Engine::Get().FindSystem<GamepadSystem>();
    // When several devices act in one frame, the keyboard wins over the pad and the pad over the
    // pointer. With no input the last device stays.
    if (input && input->anyKeyPressed()) device_ = ZombieDevice::Keyboard;
    else if (pads && pads->anyInputThisFrame()) device_ = ZombieDevice::Gamepad;
    else if (input && input->pointerPressed()) device_ = ZombieDevice::Pointer;
}

void cityKeys::ShowChips() {
    // shown_ starts at -1, which matches no device, so the first frame always sets the chips.
    if (shown_ == static_cast<int>(device_)) return;
    shown_ = static_cast<int>(device_);
    for (const Chip& c : chips) {
        const std::string_view label = CityKeyLabel(c.key, device_);
        if (UIText* t = c.text.get()) t->SetText(std::string(label));
        if (GameObject* g = c.chip.get()) g->SetActive(!label.empty());
    }
}

void cityKeys::Update() {
    NoteDevice();
    ShowChips();
    if (Input::GetKeyDown(KeyCode::Escape) || Gamepad::GetButtonDown(GamepadButton::Pause)) {
        // Pause toggles: it resumes when the pause panel is open, and does nothing over a win or
        // lose panel.
        if (Open(pausePanel)) Press(resume);
        else if (!Open(winPanel) && !Open(losePanel)) Press(pause);
        // Ends the frame here, so one frame cannot both pause and confirm.
        return;
    }
    if (Confirm()) {
        // The pause panel comes first if several are open. With none open, confirm presses
        // nothing.
        if (Open(pausePanel)) Press(resume);
        else if (Open(winPanel)) Press(next);
        else if (Open(losePanel)) Press(retry);
        return;
    }
    // Heal and add only in play: not behind the pause panel, where a finger cannot reach them either.
    if (Open(pausePanel)) return;
    // Two separate tests, so healing and adding can both happen in one frame.
    if (Input::GetKeyDown(KeyCode::H) || Gamepad::GetButtonDown(GamepadButton::ShoulderLeft)) Press(recover);
    if (Input::GetKeyDown(KeyCode::Z) || Gamepad::GetButtonDown(GamepadButton::ShoulderRight)) Press(addZombie);
}

void menuKeys::Update() {
    // While this panel is open it takes all input, so browsing and Play stay out of reach behind
    // it.
    if (Open(noMoneyPanel)) {
        if (Confirm() || Gamepad::GetButtonDown(GamepadButton::Back)) Press(noMoneyOk);
        return;
    }
    if (Input::GetKeyDown(KeyCode::LeftArrow) || Gamepad::GetButtonDown(GamepadButton::Left)) Press(previous);
    else if (Input::GetKeyDown(KeyCode::RightArrow) || Gamepad::GetButtonDown(GamepadButton::Right)) Press(next);
    else if (Confirm()) Press(play);
}
