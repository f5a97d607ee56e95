#pragma once
// Game controllers through SDL's game controller API, hot-plugged. The left stick adds to the movement
// axes ("Horizontal", "Vertical" of Input::GetAxis); the buttons read like keys, as engine-level actions.
//   GamepadSystem::Get().Start();        // once; false (and no pads) when SDL's controllers cannot start
//   if (Gamepad::GetButtonDown(GamepadButton::Confirm)) ...
// Pads are polled at the start of every frame, window or headless, so a press and release inside one
// frame is not seen. A pad unplugged mid-run reads as released and centred from the next frame on.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/engine.h"

// What a pad's buttons mean to the game, whatever the pad's own labels.
enum class GamepadButton : uint8_t {
    None,
    Confirm,        // A (the bottom face button)
    Back,           // B (the right face button)
    Pause,          // Start
    ShoulderLeft,
    ShoulderRight,
    Up,             // the D-pad
    Down,
    Left,
    Right,
    Count
};

constexpr int kGamepadButtonCount = static_cast<int>(GamepadButton::Count);

// The label a player reads for the button ("A", "B", "Start", "LB"...); empty for None.
std::string_view GamepadButtonLabel(GamepadButton button);

struct _SDL_GameController;

class GamepadSystem : public EngineSystem {
public:
    GamepadSystem();
    ~GamepadSystem() override;
    GamepadSystem(const GamepadSystem&) = delete;
    GamepadSystem& operator=(const GamepadSystem&) = delete;

    static GamepadSystem& Get() { return Engine::Get().System<GamepadSystem>(); }

    // Opens SDL's game controller subsystem (no video needed) and the pads already plugged in; later
    // pads are picked up as they arrive. False with a reason when it cannot start: the game runs on
    // without pads. Without Start only fed state is read (tests, scripts).
    bool Start(std::string* error = nullptr);
    bool started() const { return started_; }

    // Stick deflections shorter than this read as zero; the rest is rescaled so the stick still starts
    // from zero at the dead zone's rim and keeps its analog magnitude up to 1.
    float deadZone = 0.2f;
    static glm::vec2 ShapeStick(glm::vec2 raw, float deadZone);

    // ---- feeding, between frames (tests and scripts; merged with the pads')
    void FeedStick(glm::vec2 deflection) { fedStick_ = deflection; }  // raw, y up, before the dead zone
    void FeedButton(GamepadButton button, bool down);
    // Focus lost: every button reads as released from the next frame on (SDL keeps its state as it was).
    void ReleaseAll();

    // ---- reading
    // The left stick, y up (away from the player), length at most 1, dead zone applied.
    glm::vec2 LeftStick() const { return stick_; }
    bool GetButton(GamepadButton b) const { return Button(b).held; }
    bool GetButtonDown(GamepadButton b) const { return Button(b).pressed; }
    bool GetButtonUp(GamepadButton b) const { return Button(b).released; }
    // A button went down or the stick left its dead zone this frame: the pad is the device in use.
    bool anyInputThisFrame() const { return anyInput_; }
    int connectedCount() const { return static_cast<int>(pads_.size()); }

    // ---- rumble (where the game vibrates the phone; the caller checks the vibration switch)
    bool canRumble() const;
    void Rumble(int milliseconds, float strength = 0.75f);
    // Alternating wait and on times in ms, starting with a wait, played once from now.
    void RumblePattern(const std::vector<long>& pattern, float strength = 0.75f);
    void StopRumble();
    // Rumbles asked of the pads so far (milliseconds each), for tests and the log.
    int rumbleCount() const { return rumbleCount_; }

    void OnInput() override;

private:
    struct ButtonState {
        bool held = false, pressed = false, released = false;
        bool fed = false;
    };
    struct Pad {
        _SDL_GameController* controller = nullptr;
        int32_t instanceId = -1;
        bool rumble = false;
    };
    struct PendingRumble {
        double at;
        int milliseconds;
        float strength;
    };
    const ButtonState& Button(GamepadButton b) const { return buttons_[static_cast<size_t>(b)]; }
    void ClosePad(Pad& pad);
    void Poll();
    void Hotplug();

    bool started_ = false;
    bool releaseAll_ = false;
    bool anyInput_ = false;
    std::vector<Pad> pads_;
    std::array<ButtonState, kGamepadButtonCount> buttons_{};
    glm::vec2 fedStick_{0.f};
    glm::vec2 stick_{0.f};
    std::vector<PendingRumble> pending_;
    int rumbleCount_ = 0;
};

// Static reading with the engine's usual names; everything reads released and centred without pads.
class Gamepad {
public:
    static glm::vec2 LeftStick();
    static bool GetButton(GamepadButton b);
    static bool GetButtonDown(GamepadButton b);
    static bool GetButtonUp(GamepadButton b);
    static bool connected();
};
