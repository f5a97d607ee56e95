#pragma once
// Keys and gamepad buttons for the popups and the pause, for a player at a desktop:
//   Enter, Space, pad A    the main button of the open popup (the mission's Play, Next level, Retry)
//   Escape, pad Start      opens the settings during a match, as the pause button does; closes them
//   pad B                  closes the settings
//   M                      music and effects both off through the settings' own switches, or both on
//                          again when both are off
//   Tab, Shift+Tab         moves a focus ring over the buttons on screen; Enter or Space then presses
//                          the button in focus
//   F12                    a screenshot into the data folder's screenshots/, with a notice of its name
// Steering needs nothing here: the arrow keys, WASD and a pad's left stick all feed the movement axes.
// A button takes part through a KeyBinding (BindKey). While the keyboard or a pad is the device in use,
// each bound button shows its key in a small chip beside it, and a KeysHint line tells the steering keys.
//   BindKey(confirmButton, DesktopAction::Confirm);
//   AddKeysHint(canvas, {0.5f, 0.035f}, KeysHint::Kind::Match);
#include <string>

#include <glm/glm.hpp>

#include "platform/core/object.h"

class Button;
class Selectable;
class PopupSettings;
class Transform;
class UIText;

enum class DesktopAction { Confirm, Pause, Close };
enum class InputDevice { Pointer, Keyboard, Gamepad };

// The key (or pad button) label a player reads for an action on a device; empty for the pointer.
std::string_view ActionKeyLabel(DesktopAction action, InputDevice device);

// Binds a button to an action; its chip shows the key for the device in use.
class KeyBinding : public Behaviour {
public:
    DesktopAction action = DesktopAction::Confirm;
    Ref<Button> button;
    Ref<GameObject> chip;
    Ref<UIText> chipText;

    void Update() override;

private:
    int shown_ = -1;  // the device the chip was last set for
};

enum class HintSide { Right, Below };
// Adds the binding and its chip (hidden until a key or pad is in use) to a button.
KeyBinding& BindKey(Button& button, DesktopAction action, HintSide side = HintSide::Right);

// A line of text that tells the steering keys (and, in a match, the settings and mute keys).
class KeysHint : public Behaviour {
public:
    enum class Kind { Match, Steering };
    Kind kind = Kind::Match;
    Ref<UIText> text;

    void Update() override;

private:
    int shown_ = -1;
};
KeysHint& AddKeysHint(Transform& parent, glm::vec2 anchor, KeysHint::Kind kind);

// Reads the keys and pads each frame and presses the bound buttons; lives in the "Persistent" scene.
class DesktopControls : public Behaviour {
public:
    // The device the player used last: the keyboard on a desktop and the pointer on a phone until
    // something else is touched.
    static InputDevice deviceInUse();

    void Awake() override;
    void Update() override;
    // A focus loss pauses a running match as its pause button does, on the next frame.
    void OnApplicationPause(bool paused) override;

    // What the keys do, callable without them. Each is true when it pressed something.
    // Confirm: the main button of the open popup. Pause: closes the settings when open, else opens
    // them through the pause button when no other popup holds the screen. Close: closes the settings.
    static bool Do(DesktopAction action);
    static bool ToggleMute();
    static PopupSettings* Settings();

    // Tab order: the usable buttons on screen, top to bottom, then left to right. Moves the focus ring
    // one step (back with `backwards`) and returns the button now in focus, or nullptr.
    static Selectable* MoveFocus(bool backwards = false);
    static Selectable* focused();
    // F12 asks for a screenshot; the program takes it after the frame is drawn (TakeScreenshotRequest
    // hands the file to write, once) and reports where it went.
    static std::string TakeScreenshotRequest();
    static void ScreenshotTaken(const std::string& file, bool ok);

private:
    void NoteDevice();

    void ShowNotice(const std::string& text);
    void ClearFocus();

    InputDevice device_ = InputDevice::Keyboard;
    bool pauseOnNextFrame_ = false;
    Ref<Selectable> focus_;
    Ref<GameObject> ring_;
    Ref<UIText> notice_;
    float noticeLeft_ = 0;   // unscaled seconds the notice stays
    std::string screenshotFile_;
    static inline Ref<DesktopControls> current_;
};

// A PersistentHooks builder: the DesktopControls object, kept across scene loads.
void AddDesktopControlsToPersistent(Transform& topCanvas);
