/*
 * Makes the game playable by keyboard and gamepad. Each frame Update notes the device last used,
 * then turns presses into actions, focus moves, muting and screenshot requests. An action clicks
 * the focused button or one whose KeyBinding names it, so a press takes the same path as a click.
 * The static functions reach the focus, device and notice through current_, and cope when it is
 * empty. KeyBinding and KeysHint poll the device and rewrite their labels when it changes. A
 * screenshot is only requested here: TakeScreenshotRequest hands out its path and ScreenshotTaken
 * brings back the result.
 */
#include "ui/desktop_controls.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>

#include "colony/match_gate.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/gamepad.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/ui/ui_factory.h"
#include "sound/sound_settings.h"
#include "startup/popup_loading.h"
#include "startup/scene_controller.h"
#include "ui/base_popup.h"
#include "ui/popup_settings.h"
#include "ui/slider_button.h"
#include "ui/ui_palette.h"

namespace desktop_controls {
constexpr glm::vec2 kChipSize{Em(2.8f), Em(1.05f)};
constexpr float kChipGap = Em(0.3f);

bool Usable(const Button* b) { return b && b->IsInteractable(); }

// Presses the first usable button bound to `action`, as a click does (with its click feedback).
bool PressBound(DesktopAction action) {
    for (KeyBinding* k : Engine::Get().FindObjectsOfType<KeyBinding>()) {
        if (k->action != action || !k->isActiveAndEnabled()) continue;
        Button* b = k->button.get();
        if (!Usable(b)) continue;
        Log::Info("[DesktopControls] a key pressed {}", b->gameObject().name);
        // Returning straight after the click keeps one press to one button, and the list is not
        // walked further once the click may have changed the objects in it.
        b->OnClick();
        return true;
    }
    return false;
}

bool SettingsOpen() {
    PopupSettings* p = DesktopControls::Settings();
    return p && p->gameObject().activeInHierarchy();
}

bool LoadingShown() {
    TopCanvas* top = TopCanvas::Instance();
    PopupLoading* loading = top ? top->loadingPopup.get() : nullptr;
    return loading && loading->gameObject().activeInHierarchy();
}

// A popup with a backdrop keeps the pointer off the pause button below it, so it keeps the key off too:
// the mission and result popups close only through their own buttons.
bool PopupHoldsTheScreen() {
    for (BasePopup* p : Engine::Get().FindObjectsOfType<BasePopup>()) {
        // The settings popup is passed over because OpenSettingsAsPauseDoes tests for it
        // separately.
        if (!p->isActiveAndEnabled() || p == DesktopControls::Settings()) continue;
        const UIImage* backdrop = p->gameObject().GetComponent<UIImage>();
        if (backdrop && backdrop->raycastTarget) return true;
    }
    return false;
}

// True means the press is used up. Do(Pause) relies on this: without it, one press would close the
// settings and open them again at once.
bool CloseSettings() {
    if (!SettingsOpen()) return false;
    if (PressBound(DesktopAction::Close)) return true;
    DesktopControls::Settings()->Hide();  // a popup built without a bound close button
    return true;
}

// Opening goes through the pause button itself, so when no usable button is bound to Pause nothing
// opens and the result is false.
bool OpenSettingsAsPauseDoes() {
    if (SettingsOpen() || PopupHoldsTheScreen()) return false;
    return PressBound(DesktopAction::Pause);
}

bool Focusable(const Selectable* s) {
    if (!s || !s->gameObject().activeInHierarchy() || !s->IsInteractable()) return false;
    const UIRect* r = s->gameObject().GetComponent<UIRect>();
    // A rect without width or height gives the focus ring nothing to surround. TabOrder also
    // relies on this test for a rect that is not null.
    return r && r->screenRect.width != 0 && r->screenRect.height != 0;
}

// The buttons a Tab visits: on screen and usable, top to bottom, then left to right. An open popup
// keeps the focus among its own buttons.
std::vector<Selectable*> TabOrder() {
    // In an open popup: the mission, result, win and settings popups keep the focus as they keep the
    // pointer, even while they are still scaling in and their buttons cannot take it yet.
    auto inPopup = [](const Selectable* s) {
        for (const Transform* t = s->transform().parent(); t; t = t->parent())
            if (t->gameObject().GetComponent<BasePopup>()) return true;
        return false;
    };
    std::vector<Selectable*> all, popup;
    bool popupOpen = false;
    for (Selectable* s : Engine::Get().FindObjectsOfType<Selectable>()) {
        const bool mine = s->gameObject().activeInHierarchy() && inPopup(s);
        popupOpen = popupOpen || mine;
        if (!Focusable(s)) continue;
        all.push_back(s);
        if (mine) popup.push_back(s);
    }
    // When a popup is open but none of its buttons is ready, the order is empty, and MoveFocus
    // then focuses nothing instead of reaching a button underneath.
    std::vector<Selectable*> order = popupOpen ? popup : all;
    // Buttons are compared by their centres: one at x 100 with width 60 counts as 130.
    auto key = [](const Selectable* s) {
        const Rect& r = s->gameObject().GetComponent<UIRect>()->screenRect;
        return glm::vec2(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
    };
    std::stable_sort(order.begin(), order.end(), [&](const Selectable* a, const Selectable* b) {
        const glm::vec2 pa = key(a), pb = key(b);
        if (std::abs(pa.y - pb.y) > 1.f) return pa.y > pb.y;  // screen y grows upwards
        return pa.x < pb.x;
    });
    return order;
}

std::string ScreenshotName() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The stamp takes 15 characters, eight for the day, a dash and six for the time, so it fits
    // with its terminator.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return std::string("sugarcolony-") + stamp + ".png";
}
}  // namespace desktop_controls

using namespace desktop_controls;

// An empty label means there is no key to show, as for the pointer; KeyBinding hides its chip on
// it.
std::string_view ActionKeyLabel(DesktopAction action, InputDevice device) {
    if (device == InputDevice::Keyboard) {
        switch (action) {
            case DesktopAction::Confirm: return "Enter";
            // One key serves both, because Do(Pause) closes the settings when they are open. A
            // gamepad has a button for each.
            case DesktopAction::Pause:
            case DesktopAction::Close: return "Esc";
        }
    }
    if (device == InputDevice::Gamepad) {
        switch (action) {
            case DesktopAction::Confirm: return GamepadButtonLabel(GamepadButton::Confirm);
            case DesktopAction::Pause: return GamepadButtonLabel(GamepadButton::Pause);
            case DesktopAction::Close: return GamepadButtonLabel(GamepadButton::Back);
        }
    }
    return "";
}

// ---- KeyBinding

void KeyBinding::Update() {
    const InputDevice device = DesktopControls::deviceInUse();
    if (shown_ == static_cast<int>(device)) return;
    shown_ = static_cast<int>(device);
    const std::string_view label = ActionKeyLabel(action, device);
    if (UIText* t = chipText.get()) t->SetText(std::string(label));
    // The binding sits on the button, not on the chip, so it keeps updating while the chip is
    // hidden.
    if (GameObject* c = chip.get()) c->SetActive(!label.empty());
}

KeyBinding& BindKey(Button& button, DesktopAction action, HintSide side) {
    GameObject& go = button.gameObject();
    auto& binding = go.AddComponent<KeyBinding>();
    binding.action = action;
    binding.button.Reset(&button);

    UIImage& chip = UIFactory::CreatePanel(go.transform(), "KeyChip", glm::vec4(0.f, 0.f, 0.f, 0.55f), Em(0.3f));
    chip.raycastTarget = false;
    chip.outlineWidth = Em(0.05f);
    chip.outlineColor = glm::vec4(1.f, 1.f, 1.f, 0.7f);
    // The offset is the gap plus half the chip, measured from the button's edge: 0.3 + 1.4 = 1.7
    // em to the right, or 0.3 + 0.525 = 0.825 em below.
    const glm::vec2 at = side == HintSide::Right ? glm::vec2{kChipGap + kChipSize.x * 0.5f, 0.f}
                                                 : glm::vec2{0.f, -(kChipGap + kChipSize.y * 0.5f)};
    chip.GetComponent<UIRect>()->Place(side == HintSide::Right ? glm::vec2{1.f, 0.5f} : glm::vec2{0.5f, 0.f}, kChipSize,
                                       at);
    UIText& text = UIFactory::CreateText(chip.transform(), "Key", "", Em(0.6f));
    text.GetComponent<UIRect>()->Stretch(Em(0.1f));
    text.bold = true;
    text.shrinkToFit = true;
    text.raycastTarget = false;
    binding.chip.Reset(&chip.gameObject());
    binding.chipText.Reset(&text);
    // The chip stays hidden until Update has a label for it, so no empty chip appears first.
    chip.gameObject().SetActive(false);
    return binding;
}

// ---- KeysHint

void KeysHint::Update() {
    const InputDevice device = DesktopControls::deviceInUse();
    if (shown_ == static_cast<int>(device)) return;
    shown_ = static_cast<int>(device);
    UIText* t = text.get();
    if (!t) return;
    const bool match = kind == Kind::Match;
    switch (device) {
        case InputDevice::Keyboard:
            t->SetText(match ? "Arrows or WASD: steer     Esc: settings     M: mute" : "or steer with the arrow keys or WASD");
            break;
        case InputDevice::Gamepad:
            t->SetText(match ? "Left stick: steer     Start: settings" : "or steer with the left stick");
            break;
        // The text is emptied rather than its object switched off, because this component sits on
        // the same object and has to keep running to bring the hint back.
        case InputDevice::Pointer: t->SetText(""); break;
    }
}

KeysHint& AddKeysHint(Transform& parent, glm::vec2 anchor, KeysHint::Kind kind) {
    UIText& text = UIFactory::CreateText(parent, "KeysHint", "", Em(0.7f));
    text.GetComponent<UIRect>()->Place(anchor, {Em(21), Em(1.2f)});
    text.bold = true;
    text.outline = true;
    text.outlineColor = glm::vec4(0.f, 0.f, 0.f, 0.5f);
    text.shrinkToFit = true;
    text.raycastTarget = false;
    auto& hint = text.gameObject().AddComponent<KeysHint>();
    hint.kind = kind;
    hint.text.Reset(&text);
    return hint;
}

// ---- DesktopControls

InputDevice DesktopControls::deviceInUse() {
    // With no instance the platform decides, by the same rule as in Awake, so early labels agree
    // with later ones.
    if (DesktopControls* c = current_.get()) return c->device_;
    return Application::isMobilePlatform ? InputDevice::Pointer : InputDevice::Keyboard;
}

PopupSettings* DesktopControls::Settings() {
    TopCanvas* top = TopCanvas::Instance();
    // The canvas holds the popup as a plain Behaviour, so the cast gives null for another type as
    // well as for an empty reference. Callers must test the result.
    return top ? dynamic_cast<PopupSettings*>(top->popupSettings.get()) : nullptr;
}

void DesktopControls::Awake() {
    current_.Reset(this);
    device_ = Application::isMobilePlatform ? InputDevice::Pointer : InputDevice::Keyboard;
}

void DesktopControls::NoteDevice() {
    const InputSystem* input = Engine::Get().FindSystem<InputSystem>();
    const GamepadSystem* pads = Engine::Get().FindSystem<GamepadSystem>();
    // One device wins a frame, in this order: a key and a click together count as the keyboard. A
    // frame without input leaves the last device in place.
    if (input && input->anyKeyPressed()) device_ = InputDevice::Keyboard;
    else if (pads && pads->anyInputThisFrame()) device_ = InputDevice::Gamepad;
    else if (input && input->pointerPressed()) device_ = InputDevice::Pointer;
}

void DesktopControls::Update() {
    // This comes before the loading test, so the labels follow the device even under the overlay.
    NoteDevice();
    if (pauseOnNextFrame_) {
        // The flag is cleared whether or not the settings can open, so a pause that comes to
        // nothing is dropped and cannot surprise the player later.
        pauseOnNextFrame_ = false;
        if (MatchCanUpdate()) OpenSettingsAsPauseDoes();
    }
    // Under the loading overlay no press acts, and the countdown of a notice stands still too.
    if (LoadingShown()) return;

    // Alt+Enter is the window's full-screen key, not a press of the popup's button.
    const bool alt = Input::GetKey(KeyCode::LeftAlt) || Input::GetKey(KeyCode::RightAlt);
    if ((Input::GetKeyDown(KeyCode::Return) && !alt) || Input::GetKeyDown(KeyCode::Space) ||
        Gamepad::GetButtonDown(GamepadButton::Confirm))
        Do(DesktopAction::Confirm);
    // Both of these toggle the settings, while the gamepad's back button below only closes them.
    if (Input::GetKeyDown(KeyCode::Escape) || Gamepad::GetButtonDown(GamepadButton::Pause)) Do(DesktopAction::Pause);
    if (Gamepad::GetButtonDown(GamepadButton::Back)) Do(DesktopAction::Close);
    if (Input::GetKeyDown(KeyCode::M)) ToggleMute();
    if (Input::GetKeyDown(KeyCode::Tab))
        MoveFocus(Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift));
    if (Input::GetKeyDown(KeyCode::F12)) {
        std::error_code ec;
        const std::filesystem::path dir = std::filesystem::path(Application::persistentDataPath) / "screenshots";
        // With an error code a failure does not throw here.
        std::filesystem::create_directories(dir, ec);
        // A second press before the request is collected replaces the first path.
        screenshotFile_ = (dir / ScreenshotName()).string();
    }
    if (noticeLeft_ > 0) {
        // Unscaled time lets the notice run out while the game is paused.
        noticeLeft_ -= Time::unscaledDeltaTime;
        if (noticeLeft_ <= 0)
            if (UIText* t = notice_.get()) t->gameObject().SetActive(false);
    }
}

Selectable* DesktopControls::focused() {
    DesktopControls* c = current_.get();
    Selectable* s = c ? c->focus_.get() : nullptr;
    // The focus is tested at each call, so a button that has been hidden or disabled since it was
    // focused is not returned, though focus_ still refers to it.
    return Focusable(s) ? s : nullptr;
}

void DesktopControls::ClearFocus() {
    focus_.Reset(nullptr);
    // The ring is a child of the focused button and would stay on it if only the reference were
    // dropped.
    if (GameObject* r = ring_.get()) Engine::Get().Destroy(*r);
    ring_.Reset(nullptr);
}

Selectable* DesktopControls::MoveFocus(bool backwards) {
    DesktopControls* c = current_.get();
    if (!c) return nullptr;
    const std::vector<Selectable*> order = TabOrder();
    // This is read before ClearFocus empties focus_. The old ring goes even when there is no
    // button to move on to.
    Selectable* was = focused();
    c->ClearFocus();
    if (order.empty()) return nullptr;
    auto it = std::find(order.begin(), order.end(), was);
    size_t at = 0;
    if (it != order.end()) {
        const size_t i = static_cast<size_t>(it - order.begin());
        // Both directions wrap round: with four buttons, back from 0 gives (0 + 4 - 1) % 4 = 3,
        // and forward from 3 gives 0. Adding the size first keeps the unsigned index from dropping
        // below zero.
        at = backwards ? (i + order.size() - 1) % order.size() : (i + 1) % order.size();
    } else if (backwards) {
        // With nothing focused before, going backwards starts at the last button and going
        // forwards at the first.
        at = order.size() - 1;
    }
    Selectable* next = order[at];
    c->focus_.Reset(next);
    // The ring: an outline just outside the button, drawn above it and never catching the pointer.
    UIImage& ring = UIFactory::CreatePanel(next->transform(), "FocusRing", glm::vec4(0.f), Em(0.4f));
    ring.raycastTarget = false;
    ring.outlineWidth = Em(0.12f);
    ring.outlineColor = glm::vec4(1.f, 1.f, 1.f, 0.95f);
    // The negative inset pushes each edge 0.25 em beyond the button.
    ring.GetComponent<UIRect>()->Stretch(-Em(0.25f));
    c->ring_.Reset(&ring.gameObject());
    return next;
}

std::string DesktopControls::TakeScreenshotRequest() {
    DesktopControls* c = current_.get();
    if (!c) return {};
    // The path is handed over and cleared in one step, so one press gives one screenshot. An empty
    // string means none is wanted.
    return std::exchange(c->screenshotFile_, std::string());
}

void DesktopControls::ScreenshotTaken(const std::string& file, bool ok) {
    DesktopControls* c = current_.get();
    if (!c) return;
    const std::string name = std::filesystem::path(file).filename().string();
    c->ShowNotice(ok ? "Screenshot saved: " + name : "The screenshot could not be saved");
}

void DesktopControls::ShowNotice(const std::string& text) {
    TopCanvas* top = TopCanvas::Instance();
    // The text is made at the first notice and reused, and made again if it has been destroyed.
    // Without a top canvas or an existing text nothing is shown.
    if (!notice_.get() && top) {
        UIText& t = UIFactory::CreateText(top->transform(), "Notice", "", Em(0.7f));
        t.GetComponent<UIRect>()->Place({0.5f, 0.08f}, {Em(22), Em(1.3f)});
        t.bold = true;
        t.outline = true;
        t.shrinkToFit = true;
        t.raycastTarget = false;
        notice_.Reset(&t);
    }
    UIText* t = notice_.get();
    if (!t) return;
    t->SetText(text);
    // As the last sibling it is drawn over whatever was added to the canvas since.
    t->transform().SetAsLastSibling();
    t->gameObject().SetActive(true);
    // A new notice replaces the text of the old one and starts the 2.5 seconds again.
    noticeLeft_ = 2.5f;
}

void DesktopControls::OnApplicationPause(bool paused) {
    // Only a flag is set here. The next Update opens the settings, and asks MatchCanUpdate again
    // because the answer may have changed by then.
    if (paused && MatchCanUpdate()) pauseOnNextFrame_ = true;
}

bool DesktopControls::Do(DesktopAction action) {
    switch (action) {
        case DesktopAction::Confirm:
            // The focused button comes before any bound one.
            if (Selectable* f = focused()) {
                Log::Info("[DesktopControls] a key pressed {} in focus", f->gameObject().name);
                f->OnClick();
                return true;
            }
            // With the settings open and nothing in focus, Confirm does nothing, so it cannot
            // press a bound button underneath them.
            return !SettingsOpen() && PressBound(DesktopAction::Confirm);
        // The order matters: closing is tried first, and opening only when there was nothing to
        // close.
        case DesktopAction::Pause: return CloseSettings() || OpenSettingsAsPauseDoes();
        case DesktopAction::Close: return CloseSettings();
    }
    return false;
}

bool DesktopControls::ToggleMute() {
    PopupSettings* popup = Settings();
    if (!popup) return false;
    popup->Bind();
    const bool music = SoundSettings::IsBgmOn(), effects = SoundSettings::IsSfxOn();
    // Sound comes on only when both are off. With music on and effects off, the first press turns
    // the music off and the next turns both on. Both settings are read before any click flips
    // them.
    const bool turnOn = !music && !effects;
    // Each click of a switch runs its callback, which flips its setting (and starts or stops the music).
    if (SliderButton* m = popup->musicSliderButton.get(); m && music != turnOn) m->OnClick();
    if (SliderButton* s = popup->audioSliderButton.get(); s && effects != turnOn) s->OnClick();
    Log::Info("[DesktopControls] music and effects {}", turnOn ? "on" : "off");
    return true;
}

void AddDesktopControlsToPersistent(Transform& /*topCanvas*/) {
    GameObject& go = Engine::Get().CreateObject("DesktopControls");
    go.AddComponent<DesktopControls>();
    // Scenes load in single mode, which would otherwise remove this object along with the scene it
    // was made in.
    Engine::Get().DontDestroyOnLoad(go);
}
