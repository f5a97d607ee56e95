/*
 * Merges the open SDL controllers and the fed input into one virtual pad with a single stick and
 * one state per button. Start brings up SDL's controller subsystem and opens what is plugged in;
 * each OnInput then refreshes the pads, rebuilds the stick and the button edges, and sends the
 * rumble steps that are due. Fed input works without Start, because only the polling depends on
 * it.
 */
#include "platform/input/gamepad.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace {
struct PadMapping {
    SDL_GameControllerButton sdl;
    GamepadButton button;
};
// OnInput reads this table twice: to collect presses, and to decide when the pads count again
// after ReleaseAll.
constexpr PadMapping kPadMappings[] = {
    {SDL_CONTROLLER_BUTTON_A, GamepadButton::Confirm},
    {SDL_CONTROLLER_BUTTON_B, GamepadButton::Back},
    {SDL_CONTROLLER_BUTTON_START, GamepadButton::Pause},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, GamepadButton::ShoulderLeft},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, GamepadButton::ShoulderRight},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, GamepadButton::Up},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, GamepadButton::Down},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, GamepadButton::Left},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, GamepadButton::Right},
};

// The axis reaches -32768, which divides to slightly below -1; the clamp keeps both ends
// symmetric.
float PadAxis(SDL_GameController* c, SDL_GameControllerAxis axis) {
    return std::clamp(static_cast<float>(SDL_GameControllerGetAxis(c, axis)) / 32767.f, -1.f, 1.f);
}

Uint16 Motor(float strength) { return static_cast<Uint16>(std::clamp(strength, 0.f, 1.f) * 65535.f); }

// Null when the engine has no such system; the Gamepad queries below then report a resting pad.
const GamepadSystem* RunningPads() { return Engine::Get().FindSystem<GamepadSystem>(); }
}  // namespace

std::string_view GamepadButtonLabel(GamepadButton button) {
    switch (button) {
        case GamepadButton::Confirm: return "A";
        case GamepadButton::Back: return "B";
        case GamepadButton::Pause: return "Start";
        case GamepadButton::ShoulderLeft: return "LB";
        case GamepadButton::ShoulderRight: return "RB";
        case GamepadButton::Up: return "Up";
        case GamepadButton::Down: return "Down";
        case GamepadButton::Left: return "Left";
        case GamepadButton::Right: return "Right";
        default: return "";
    }
}

GamepadSystem::GamepadSystem() { pending_.reserve(8); }

GamepadSystem::~GamepadSystem() {
    // Controllers must be closed while the subsystem that owns them is still up.
    for (auto& p : pads_) ClosePad(p);
    pads_.clear();
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Repeated calls succeed without doing anything. After a failure started_ stays false, so a later
// call tries again.
bool GamepadSystem::Start(std::string* error) {
    if (started_) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::string why = SDL_GetError();
        Log::Warning("[GamepadSystem] no game controllers: {}", why);
        if (error) *error = why;
        return false;
    }
    // Pads are polled each frame; queued pad events would only pile up where nobody pumps (headless).
    SDL_GameControllerEventState(SDL_IGNORE);
    SDL_JoystickEventState(SDL_IGNORE);
    started_ = true;
    Hotplug();
    return true;
}

// Radial dead zone: the direction is kept and the length is rescaled to start at 0 on the zone's
// edge, so there is no jump there. With a dead zone of 0.2, length 0.6 becomes (0.6 - 0.2) / 0.8 =
// 0.5; lengths above 1 are cut to 1.
glm::vec2 GamepadSystem::ShapeStick(glm::vec2 raw, float deadZone) {
    float len = glm::length(raw);
    if (!(len > deadZone) || !std::isfinite(len)) return glm::vec2(0.f);  // also rejects NaN
    // The upper limit keeps the divisor below at 0.01 or more.
    float dz = std::clamp(deadZone, 0.f, 0.99f);
    float magnitude = std::min(1.f, (len - dz) / (1.f - dz));
    return raw / len * magnitude;
}

// Stores the level only; edges come from the next OnInput, so a press and release fed between two
// calls leaves no trace.
void GamepadSystem::FeedButton(GamepadButton button, bool down) {
    if (button == GamepadButton::None || button == GamepadButton::Count) return;
    buttons_[static_cast<size_t>(button)].fed = down;
}

// Leaves the held flags alone, so the next OnInput still reports a release for each button that
// was held and is not fed again.
void GamepadSystem::ReleaseAll() {
    for (auto& b : buttons_) b.fed = false;
    fedStick_ = glm::vec2(0.f);
    releaseAll_ = true;
}

void GamepadSystem::ClosePad(Pad& pad) {
    if (pad.controller) SDL_GameControllerClose(pad.controller);
    pad.controller = nullptr;
}

void GamepadSystem::Hotplug() {
    // Gone pads first: their indices are reused by what arrives.
    size_t live = 0;
    for (size_t i = 0; i < pads_.size(); ++i) {
        if (!SDL_GameControllerGetAttached(pads_[i].controller)) {
            Log::Info("[GamepadSystem] controller {} unplugged", pads_[i].instanceId);
            ClosePad(pads_[i]);
            continue;
        }
        // Survivors move down in order; the resize then drops leftover slots whose handles were
        // closed or copied down.
        pads_[live++] = pads_[i];
    }
    pads_.resize(live);

    const int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i) {
        if (!SDL_IsGameController(i)) continue;
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        // Device indices shift as pads come and go, so the instance id tells whether a pad is
        // already open.
        if (std::any_of(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.instanceId == id; })) continue;
        SDL_GameController* c = SDL_GameControllerOpen(i);
        if (!c) {
            Log::Warning("[GamepadSystem] cannot open controller {}: {}", i, SDL_GetError());
            continue;
        }
        Pad pad;
        pad.controller = c;
        pad.instanceId = id;
        pad.rumble = SDL_GameControllerHasRumble(c) == SDL_TRUE;
        const char* name = SDL_GameControllerName(c);
        Log::Info("[GamepadSystem] controller {} plugged in: {}", id, name ? name : "unnamed");
        pads_.push_back(pad);
    }
}

void GamepadSystem::Poll() {
    // With SDL's pad events ignored, this call is what brings button, axis and attachment state up
    // to date before it is read.
    SDL_GameControllerUpdate();
    Hotplug();
}

void GamepadSystem::OnInput() {
    if (started_) Poll();

    // The stick of the pad held furthest wins; fed input counts as one more pad.
    glm::vec2 stick = ShapeStick(fedStick_, deadZone);
    std::array<bool, kGamepadButtonCount> down{};
    for (int b = 0; b < kGamepadButtonCount; ++b) down[static_cast<size_t>(b)] = buttons_[static_cast<size_t>(b)].fed;
    if (!releaseAll_) {
        for (const Pad& p : pads_) {
            // SDL's Y axis grows downwards; the minus makes up positive.
            glm::vec2 s = ShapeStick({PadAxis(p.controller, SDL_CONTROLLER_AXIS_LEFTX),
                                      -PadAxis(p.controller, SDL_CONTROLLER_AXIS_LEFTY)},
                                     deadZone);
            if (glm::length(s) > glm::length(stick)) stick = s;
            for (const PadMapping& m : kPadMappings)
                if (SDL_GameControllerGetButton(p.controller, m.sdl)) down[static_cast<size_t>(m.button)] = true;
        }
    }
    // After a focus loss the pads count again once every button is up.
    if (releaseAll_) {
        // Only mapped buttons are waited for, not the stick. The pads were already skipped above,
        // so they count from the next OnInput; with no pads the flag clears at once.
        bool anyDown = false;
        for (const Pad& p : pads_)
            for (const PadMapping& m : kPadMappings) anyDown = anyDown || SDL_GameControllerGetButton(p.controller, m.sdl);
        if (!anyDown) releaseAll_ = false;
    }

    // Must run before stick_ is overwritten: only the stick leaving rest counts as new input, not
    // a stick that stays tilted.
    anyInput_ = glm::length(stick) > 0.f && glm::length(stick_) == 0.f;
    stick_ = stick;
    for (size_t b = 1; b < buttons_.size(); ++b) {
        ButtonState& s = buttons_[b];
        // Both edges compare with the previous frame, so held is updated last. Down, down, up
        // gives pressed, then only held, then released.
        s.pressed = down[b] && !s.held;
        s.released = !down[b] && s.held;
        s.held = down[b];
        anyInput_ = anyInput_ || s.pressed;
    }

    // Rumble patterns: each step starts when its time has come.
    if (!pending_.empty()) {
        // Due steps are sent and the rest are packed to the front in order. The tiny tolerance
        // keeps rounding in the summed times from delaying a step by a frame.
        const double now = Time::realtimeSinceStartup;
        size_t keep = 0;
        for (size_t i = 0; i < pending_.size(); ++i) {
            if (pending_[i].at <= now + 1e-9) Rumble(pending_[i].milliseconds, pending_[i].strength);
            else pending_[keep++] = pending_[i];
        }
        pending_.resize(keep);
    }
}

bool GamepadSystem::canRumble() const {
    return std::any_of(pads_.begin(), pads_.end(), [](const Pad& p) { return p.rumble; });
}

void GamepadSystem::Rumble(int milliseconds, float strength) {
    if (milliseconds <= 0) return;
    // Counts requests, even when no connected pad can rumble.
    ++rumbleCount_;
    for (const Pad& p : pads_)
        if (p.rumble)
            SDL_GameControllerRumble(p.controller, Motor(strength), Motor(strength), static_cast<Uint32>(milliseconds));
}

// Even entries are pauses and odd ones vibrations, in milliseconds. {0, 100, 50, 200} rumbles at
// once for 100 ms and queues 200 ms to start 0.15 s after the call. A new pattern replaces steps
// still queued, and negative entries count as 0.
void GamepadSystem::RumblePattern(const std::vector<long>& pattern, float strength) {
    pending_.clear();
    double at = Time::realtimeSinceStartup;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const long ms = std::max(0L, pattern[i]);
        if (i % 2 == 1) {
            if (at <= Time::realtimeSinceStartup) Rumble(static_cast<int>(ms), strength);
            else pending_.push_back({at, static_cast<int>(ms), strength});
        }
        at += static_cast<double>(ms) / 1000.0;
    }
}

void GamepadSystem::StopRumble() {
    // Emptied as well, or a queued step would start the motors again later.
    pending_.clear();
    for (const Pad& p : pads_)
        if (p.rumble) SDL_GameControllerRumble(p.controller, 0, 0, 0);
}

glm::vec2 Gamepad::LeftStick() {
    auto* s = RunningPads();
    return s ? s->LeftStick() : glm::vec2(0.f);
}
bool Gamepad::GetButton(GamepadButton b) {
    auto* s = RunningPads();
    return s && s->GetButton(b);
}
bool Gamepad::GetButtonDown(GamepadButton b) {
    auto* s = RunningPads();
    return s && s->GetButtonDown(b);
}
bool Gamepad::GetButtonUp(GamepadButton b) {
    auto* s = RunningPads();
    return s && s->GetButtonUp(b);
}
bool Gamepad::connected() {
    auto* s = RunningPads();
    return s && s->connectedCount() > 0;
}
