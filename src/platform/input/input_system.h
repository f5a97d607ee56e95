#pragma once
// Keyboard, pointer and scripted input, rolled into "this frame" states at the start of every frame.
// The window code feeds SDL events between frames; headless runs feed a script or nothing.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/input/key_code.h"

class Joystick;
class ScriptedInput;

enum class PointerPhase { Down, Move, Up };

class InputSystem : public EngineSystem {
public:
    InputSystem();
    ~InputSystem() override;

    static InputSystem& Get() { return Engine::Get().System<InputSystem>(); }

    // ---- feeding, between frames (window events, scripted input, tests)
    void FeedKey(KeyCode key, bool down);
    bool FeedKey(std::string_view name, bool down);  // false, and nothing fed, for an unknown name
    void FeedKey(int32_t sdlKeycode, bool down);     // keys the game has no name for are ignored
    bool FeedKey(const char* name, bool down) { return FeedKey(std::string_view(name), down); }
    // The mouse, in window pixels with the origin at the top left.
    void FeedPointer(PointerPhase phase, float x, float y);
    // A touch screen: the first finger down drives the pointer until it lifts; other fingers are ignored.
    void FeedTouch(int64_t fingerId, PointerPhase phase, float x, float y);
    void SetScreenSize(int width, int height);
    // Focus lost: every key and the pointer read as released from the next frame on.
    void ReleaseAll();

    // The vector every joystick reads while set, as a person holding it would (scripted runs).
    void SetScriptedJoystick(std::optional<glm::vec2> deflection) { scriptedJoystick_ = deflection; }
    const std::optional<glm::vec2>& scriptedJoystick() const { return scriptedJoystick_; }

    // Replays its events from the next frame on; its clock starts now.
    void SetScript(ScriptedInput script);
    void ClearScript();
    const ScriptedInput* script() const { return script_.get(); }

    // Where scripted keys go when set: the window puts them on SDL's event queue, so they take the path
    // of real keys (the window's own keys included); without it they are fed directly.
    std::function<void(KeyCode, bool)> scriptedKeyRoute;
    void FeedScriptedKey(KeyCode key, bool down) {
        if (scriptedKeyRoute) scriptedKeyRoute(key, down);
        else FeedKey(key, down);
    }

    // Set by the UI: true when a pointer going down at this point lands on a control, which the
    // joystick then leaves alone.
    std::function<bool(glm::vec2)> pointerOverUI;

    // Smoothing of GetAxis, in units per second of real time: toward a pressed direction
    // (sensitivity) and back to 0 when released (gravity); with snap, reversing jumps through 0.
    float axisSensitivity = 3.f;
    float axisGravity = 3.f;
    bool axisSnap = true;

    // ---- reading
    bool GetKey(KeyCode key) const { return Key(key).held; }
    bool GetKeyDown(KeyCode key) const { return Key(key).pressed; }
    bool GetKeyUp(KeyCode key) const { return Key(key).released; }
    // Some key went down this frame: the keyboard is the device in use.
    bool anyKeyPressed() const { return anyKeyPressed_; }
    float GetAxis(std::string_view axis) const;
    float GetAxisRaw(std::string_view axis) const;
    bool pointerHeld() const { return pointer_.held; }
    bool pointerPressed() const { return pointer_.pressed; }
    bool pointerReleased() const { return pointer_.released; }
    glm::vec2 pointerPosition() const { return pointerPos_; }
    int screenWidth() const { return screenW_; }
    int screenHeight() const { return screenH_; }

    // ---- engine hooks
    void OnInput() override;
    void Register(Joystick& j);

private:
    struct ButtonState {
        bool held = false, pressed = false, released = false;             // as seen this frame
        bool down = false, pressPending = false, releasePending = false;  // fed since the last roll
        void Feed(bool d);
        void Roll();
    };
    const ButtonState& Key(KeyCode k) const { return keys_[static_cast<size_t>(k)]; }
    int AxisIndex(std::string_view axis) const;
    float RawAxis(int index) const;
    float PadAxis(int index) const;

    std::array<ButtonState, kKeyCount> keys_{};
    ButtonState pointer_;
    glm::vec2 pointerPos_{0.f};
    glm::vec2 pointerFedPos_{0.f};
    std::optional<int64_t> finger_;
    int screenW_ = 540, screenH_ = 960;  // a phone in portrait until the window says otherwise
    std::array<float, 2> axisValue_{0.f, 0.f};
    std::optional<glm::vec2> scriptedJoystick_;
    std::unique_ptr<ScriptedInput> script_;
    double scriptStart_ = 0;
    int64_t scriptStartFrame_ = 0;
    std::vector<Ref<Joystick>> joysticks_;
    mutable bool warnedAxis_ = false;
    bool anyKeyPressed_ = false;
};
