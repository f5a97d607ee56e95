/*
 * Collects key, pointer and touch events fed between frames and turns them into states that hold
 * for a whole frame. The Feed calls only set pending flags; OnInput then runs the script, rolls
 * keys and pointer, moves the smoothed axes from the rolled keys, and refreshes the joysticks
 * last. That order matters, since each step reads what the one before it produced.
 */
#include "platform/input/input_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/input/gamepad.h"
#include "platform/input/joystick.h"
#include "platform/input/scripted_input.h"

InputSystem::InputSystem() = default;
InputSystem::~InputSystem() = default;

// Only a change of state leaves a pending flag. Down then up between two frames sets both flags,
// so after Roll the frame sees pressed and released true with held false, and the tap is not lost.
void InputSystem::ButtonState::Feed(bool d) {
    if (d == down) return;  // key repeat, or a second mouse button's event
    down = d;
    if (d)
        pressPending = true;
    else
        releasePending = true;
}

void InputSystem::ButtonState::Roll() {
    pressed = pressPending;
    released = releasePending;
    held = down;
    pressPending = releasePending = false;
}

void InputSystem::FeedKey(KeyCode key, bool down) {
    if (key == KeyCode::None || key == KeyCode::Count) return;
    keys_[static_cast<size_t>(key)].Feed(down);
}

bool InputSystem::FeedKey(std::string_view name, bool down) {
    auto key = KeyFromName(name);
    if (!key) return false;
    FeedKey(*key, down);
    return true;
}

void InputSystem::FeedKey(int32_t sdlKeycode, bool down) { FeedKey(KeyFromSdl(sdlKeycode), down); }

void InputSystem::FeedPointer(PointerPhase phase, float x, float y) {
    pointerFedPos_ = {x, y};
    if (phase == PointerPhase::Down)
        pointer_.Feed(true);
    else if (phase == PointerPhase::Up)
        pointer_.Feed(false);
}

void InputSystem::FeedTouch(int64_t fingerId, PointerPhase phase, float x, float y) {
    // Later fingers do not take over when the first lifts; one already on the screen has to go
    // down again to claim the pointer.
    if (phase == PointerPhase::Down && !finger_) finger_ = fingerId;
    if (!finger_ || *finger_ != fingerId) return;
    FeedPointer(phase, x, y);
    // Cleared after FeedPointer, so the finger's own Up still gets through.
    if (phase == PointerPhase::Up) finger_.reset();
}

void InputSystem::SetScreenSize(int width, int height) {
    screenW_ = std::max(1, width);
    screenH_ = std::max(1, height);
}

void InputSystem::ReleaseAll() {
    for (auto& k : keys_) k.Feed(false);
    pointer_.Feed(false);
    // Further moves of a finger still on the screen are dropped until a new Down.
    finger_.reset();
}

void InputSystem::SetScript(ScriptedInput script) {
    script_ = std::make_unique<ScriptedInput>(std::move(script));
    scriptStart_ = Time::realtimeSinceStartup;
    scriptStartFrame_ = Time::frameCount;
}

void InputSystem::ClearScript() { script_.reset(); }

void InputSystem::Register(Joystick& j) {
    // Joystick::OnEnable registers on every enable; a second entry would refresh the joystick
    // twice a frame.
    for (auto& r : joysticks_)
        if (r.get() == &j) return;
    joysticks_.emplace_back(&j);
}

int InputSystem::AxisIndex(std::string_view axis) const {
    if (axis == "Horizontal") return 0;
    if (axis == "Vertical") return 1;
    if (!warnedAxis_) {
        // One flag serves all names, so only the first unknown axis is logged.
        warnedAxis_ = true;
        Log::Warning("[InputSystem] unknown input axis '{}' reads 0", axis);
    }
    return -1;
}

float InputSystem::RawAxis(int index) const {
    auto held = [this](KeyCode k) { return Key(k).held; };
    bool plus = index == 0 ? held(KeyCode::RightArrow) || held(KeyCode::D) : held(KeyCode::UpArrow) || held(KeyCode::W);
    bool minus =
        index == 0 ? held(KeyCode::LeftArrow) || held(KeyCode::A) : held(KeyCode::DownArrow) || held(KeyCode::S);
    // Opposite keys held together cancel to 0.
    return (plus ? 1.f : 0.f) - (minus ? 1.f : 0.f);
}

// A gamepad's left stick adds to the keys on the same axis.
float InputSystem::PadAxis(int index) const {
    // The index follows AxisIndex: 0 picks the stick's x, 1 its y.
    const auto* pads = Engine::Get().FindSystem<GamepadSystem>();
    return pads ? pads->LeftStick()[index] : 0.f;
}

float InputSystem::GetAxisRaw(std::string_view axis) const {
    int i = AxisIndex(axis);
    // Right key plus half stick is 1.5, clamped to 1; left key plus the same stick gives -0.5.
    return i < 0 ? 0.f : std::clamp(RawAxis(i) + PadAxis(i), -1.f, 1.f);
}

float InputSystem::GetAxis(std::string_view axis) const {
    int i = AxisIndex(axis);
    return i < 0 ? 0.f : std::clamp(axisValue_[static_cast<size_t>(i)] + PadAxis(i), -1.f, 1.f);
}

void InputSystem::OnInput() {
    // Runs before the rolls, so keys the script feeds directly count in this same frame.
    if (script_) script_->Apply(*this, Time::realtimeSinceStartup - scriptStart_, Time::frameCount - scriptStartFrame_);

    anyKeyPressed_ = false;
    for (auto& k : keys_) {
        k.Roll();
        anyKeyPressed_ = anyKeyPressed_ || k.pressed;
    }
    pointer_.Roll();
    pointerPos_ = pointerFedPos_;

    const float dt = Time::unscaledDeltaTime;
    for (int i = 0; i < 2; ++i) {
        float raw = RawAxis(i);
        float& v = axisValue_[static_cast<size_t>(i)];
        if (raw != 0.f) {
            // With sensitivity 3 and dt 0.1, going from -0.6 to a pressed right key gives 0.3 with
            // snap and -0.3 without.
            if (axisSnap && v * raw < 0.f) v = 0.f;
            v = raw > 0 ? std::min(raw, v + axisSensitivity * dt) : std::max(raw, v - axisSensitivity * dt);
        } else {
            // The bound at 0 stops overshoot: 0.2 less a step of 0.3 ends at 0, not -0.1.
            v = v > 0 ? std::max(0.f, v - axisGravity * dt) : std::min(0.f, v + axisGravity * dt);
        }
    }

    // Joysticks read this frame's pointer before any FixedUpdate runs.
    size_t live = 0;
    for (size_t i = 0; i < joysticks_.size(); ++i) {
        Joystick* j = joysticks_[i].get();
        if (!j) continue;
        // Compacts in place: live never passes i, so no unread entry is overwritten. Destroyed
        // joysticks drop out, while disabled ones keep their place and just skip Refresh.
        joysticks_[live++] = joysticks_[i];
        if (j->isActiveAndEnabled()) j->Refresh(*this);
    }
    joysticks_.resize(live);
}
