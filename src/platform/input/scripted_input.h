#pragma once
// Timed input events from a JSON file, replayed through the same feed as real input.
//
//   {"events": [
//     {"t": 1.5, "type": "pointer_down", "x": 270, "y": 700},
//     {"t": 1.6, "type": "pointer_move", "x": 320, "y": 700},
//     {"t": 2.0, "type": "pointer_up",   "x": 320, "y": 700},
//     {"t": 2.5, "type": "tap",          "x": 270, "y": 480},
//     {"frame": 200, "type": "key_down", "key": "delete"},
//     {"frame": 201, "type": "key_up",   "key": "delete"},
//     {"t": 3.0, "type": "key_press",    "key": "escape"},
//     {"t": 4.0, "type": "joystick", "x": 1, "y": 0},
//     {"t": 6.0, "type": "joystick_release"}]}
//
// "t" counts seconds of the run's clock (real time, simulated headless; it keeps running while the
// game is paused, so a script can close a pause popup) since the script was set; "frame" counts
// frames since then, the first frame being 1. Each event has one of the two. Points are window
// pixels from the top left. "tap" and "key_press" go down when due and up one frame later.
// A joystick vector (-1 to 1 each, y up) is held by every joystick until changed or released.
// The top level may also be the bare array of events.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/input/key_code.h"

class InputSystem;

class ScriptedInput {
public:
    enum class Type { PointerDown, PointerMove, PointerUp, Tap, KeyDown, KeyUp, KeyPress, Joystick, JoystickRelease };
    struct Event {
        Type type = Type::PointerDown;
        bool byFrame = false;
        double t = 0;
        int64_t frame = 0;
        glm::vec2 point{0.f};  // pointer point or joystick vector
        KeyCode key = KeyCode::None;
        size_t order = 0;  // position in the file
    };

    // The script, or nullopt with `error` naming the file and the offending field.
    static std::optional<ScriptedInput> Load(const std::string& path, std::string& error);
    static std::optional<ScriptedInput> Parse(const std::string& text, const std::string& sourceName,
                                              std::string& error);

    // Feeds every event due by `elapsed` seconds or `frame` (both since the script was set), in file order.
    void Apply(InputSystem& input, double elapsed, int64_t frame);

    size_t size() const { return byTime_.size() + byFrame_.size(); }
    size_t applied() const { return applied_; }
    bool finished() const { return applied_ == size() && pendingUps_.empty(); }
    const std::string& source() const { return source_; }

private:
    void Fire(InputSystem& input, const Event& e);

    std::string source_;
    std::vector<Event> byTime_;   // sorted by t, stable
    std::vector<Event> byFrame_;  // sorted by frame, stable
    size_t timeCursor_ = 0, frameCursor_ = 0, applied_ = 0;
    std::vector<Event> pendingUps_;  // second halves of taps and key presses, fed on the next Apply
};
