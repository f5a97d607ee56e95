/*
 * Turns a JSON script into timed input events and feeds them to the input system as they fall due.
 * Load reads the file and hands its text to Parse, which rejects the whole script at the first
 * problem and otherwise sorts the events into two lists, one by seconds and one by frame. Apply
 * walks both lists with a cursor each, and the cursors only move forward. Taps and key presses are
 * split in two: Fire sends the press and leaves the release in pendingUps_ for the next Apply.
 */
#include "platform/input/scripted_input.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/input/input_system.h"
#include "platform/storage/json_input.h"
#include "platform/storage/json_reader.h"

namespace {

using nlohmann::json;

struct TypeName {
    const char* name;
    ScriptedInput::Type type;
    // Which extra fields the type takes: point and vector both call for x and y, but only vector
    // limits them to -1..1; key calls for a key name. With all three false, nothing beyond the
    // type and its timing field is accepted.
    bool point, key, vector;
};

constexpr TypeName kTypes[] = {
    {"pointer_down", ScriptedInput::Type::PointerDown, true, false, false},
    {"pointer_move", ScriptedInput::Type::PointerMove, true, false, false},
    {"pointer_up", ScriptedInput::Type::PointerUp, true, false, false},
    {"tap", ScriptedInput::Type::Tap, true, false, false},
    {"key_down", ScriptedInput::Type::KeyDown, false, true, false},
    {"key_up", ScriptedInput::Type::KeyUp, false, true, false},
    {"key_press", ScriptedInput::Type::KeyPress, false, true, false},
    {"joystick", ScriptedInput::Type::Joystick, false, false, true},
    {"joystick_release", ScriptedInput::Type::JoystickRelease, false, false, false},
};

std::string TypeList() {
    std::string s;
    for (const auto& t : kTypes) s += std::string(s.empty() ? "" : ", ") + t.name;
    return s;
}

}  // namespace

std::optional<ScriptedInput> ScriptedInput::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path, error);
}

std::optional<ScriptedInput> ScriptedInput::Parse(const std::string& text, const std::string& sourceName,
                                                  std::string& error) {
    // An empty where drops its separator too: fail("events", "missing") for a.json gives "a.json:
    // events: missing". The nullopt result lets callers return the call directly.
    auto fail = [&](const std::string& where, const std::string& what) {
        error = sourceName + ": " + where + (where.empty() ? "" : ": ") + what;
        return std::nullopt;
    };
    auto parsed = JsonInput::Parse(text, sourceName, JsonInput::Limits{.maxBytes = 8u << 20, .maxDepth = 16});
    if (!parsed.ok) {
        error = parsed.error;
        return std::nullopt;
    }
    const json& doc = parsed.value;

    // Points at the array in either accepted layout, so the loop below serves both without copying
    // it.
    const json* events = &doc;
    if (doc.is_object()) {
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "events") return fail(it.key(), "unknown field (expected \"events\")");
        if (!doc.contains("events")) return fail("events", "missing");
        events = &doc["events"];
        if (!events->is_array()) return fail("events", "expected an array of events");
    } else if (!doc.is_array()) {
        return fail("", "expected an object with \"events\" or an array of events");
    }

    // The event fields go through the reader of outside JSON, which checks their types; the first
    // problem it finds is the script's error.
    std::string problem;
    JsonReader r(sourceName, [&](const std::string& field, const std::string& what) {
        if (problem.empty()) problem = field + (field.empty() ? "" : ": ") + what;
    });
    auto failed = [&] {
        error = sourceName + ": " + problem;
        return std::nullopt;
    };
    ScriptedInput script;
    script.source_ = sourceName;
    for (size_t i = 0; i < events->size(); ++i) {
        const json& e = (*events)[i];
        const std::string at = "events[" + std::to_string(i) + "]";
        if (!e.is_object()) return fail(at, "expected an object");

        Event ev;
        ev.order = i;
        const TypeName* kind = nullptr;
        std::string type;
        if (!r.String(e, at, "type", type)) return failed();
        for (const auto& t : kTypes)
            if (type == t.name) kind = &t;
        if (!kind) return fail(at + ".type", "unknown event type '" + type + "' (one of " + TypeList() + ")");
        ev.type = kind->type;

        // Fields that don't belong to the type are refused rather than ignored, so a misspelt name
        // or an x on a key_down shows up as an error.
        for (auto it = e.begin(); it != e.end(); ++it) {
            const std::string& k = it.key();
            bool known = k == "type" || k == "t" || k == "frame" ||
                         ((kind->point || kind->vector) && (k == "x" || k == "y")) || (kind->key && k == "key");
            if (!known) return fail(at + "." + k, "unknown field for a " + type + " event");
        }

        bool hasT = e.contains("t"), hasFrame = e.contains("frame");
        // The two flags are equal when both fields are present or both are absent, and either case
        // leaves the timing unclear.
        if (hasT == hasFrame) return fail(at, "needs exactly one of \"t\" (seconds) and \"frame\"");
        if (hasT) {
            // is_number() has to come first, because get<double>() throws on a string.
            if (!e["t"].is_number() || !(e["t"].get<double>() >= 0))
                return fail(at + ".t", "expected a number of seconds, 0 or more");
            ev.t = e["t"].get<double>();
        } else {
            int64_t frame = -1;
            // is_number_integer() turns away 200.0 as well as strings, so frames must be written
            // without a fraction.
            if (!e["frame"].is_number_integer() || !r.Int64(e, at, "frame", frame) || frame < 0) {
                problem.clear();
                return fail(at + ".frame", "expected a whole number, 0 or more");
            }
            ev.byFrame = true;
            ev.frame = frame;
        }

        if (kind->point || kind->vector) {
            float x = 0, y = 0;
            if (!r.Find(e, at, "x") || !r.Find(e, at, "y") || !r.Float(e, at, "x", x) || !r.Float(e, at, "y", y))
                return failed();
            if (kind->vector) {
                // Each axis is checked by itself, so (1, 1), about 1.41 long, is accepted.
                if (x < -1 || x > 1) return fail(at + ".x", "expected a number from -1 to 1");
                if (y < -1 || y > 1) return fail(at + ".y", "expected a number from -1 to 1");
            }
            ev.point = {x, y};
        }
        if (kind->key) {
            std::string name;
            if (!r.String(e, at, "key", name, true, 64)) return failed();
            auto key = KeyFromName(name);
            if (!key) return fail(at + ".key", "unknown key '" + name + "'");
            ev.key = *key;
        }
        (ev.byFrame ? script.byFrame_ : script.byTime_).push_back(ev);
    }
    // Apply stops at the first event that is not yet due, so both lists must be ascending. The
    // sort is stable to keep file order among equal times: a down and an up both at t 2 stay in
    // that order.
    std::stable_sort(script.byTime_.begin(), script.byTime_.end(),
                     [](const Event& a, const Event& b) { return a.t < b.t; });
    std::stable_sort(script.byFrame_.begin(), script.byFrame_.end(),
                     [](const Event& a, const Event& b) { return a.frame < b.frame; });
    return script;
}

void ScriptedInput::Fire(InputSystem& input, const Event& e) {
    switch (e.type) {
        case Type::PointerDown: input.FeedPointer(PointerPhase::Down, e.point.x, e.point.y); break;
        case Type::PointerMove: input.FeedPointer(PointerPhase::Move, e.point.x, e.point.y); break;
        case Type::PointerUp: input.FeedPointer(PointerPhase::Up, e.point.x, e.point.y); break;
        case Type::Tap:
            input.FeedPointer(PointerPhase::Down, e.point.x, e.point.y);
            // The whole event is kept because the release needs the same point.
            pendingUps_.push_back(e);
            break;
        case Type::KeyDown: input.FeedScriptedKey(e.key, true); break;
        case Type::KeyUp: input.FeedScriptedKey(e.key, false); break;
        case Type::KeyPress:
            input.FeedScriptedKey(e.key, true);
            pendingUps_.push_back(e);
            break;
        case Type::Joystick:
            // A zero vector counts as letting go, the same as joystick_release.
            if (e.point == glm::vec2(0.f))
                input.SetScriptedJoystick(std::nullopt);
            else
                input.SetScriptedJoystick(e.point);
            break;
        case Type::JoystickRelease: input.SetScriptedJoystick(std::nullopt); break;
    }
}

void ScriptedInput::Apply(InputSystem& input, double elapsed, int64_t frame) {
    // Second halves first: a tap held for one frame lifts before anything newer goes down.
    if (!pendingUps_.empty()) {
        // Swapped into a local so that pendingUps_ is empty again before the loop below, where
        // Fire refills it with releases meant for the next call.
        std::vector<Event> ups;
        ups.swap(pendingUps_);
        for (const auto& e : ups) {
            if (e.type == Type::Tap)
                input.FeedPointer(PointerPhase::Up, e.point.x, e.point.y);
            else
                input.FeedScriptedKey(e.key, false);
        }
    }
    // Allows for rounding in an accumulated clock: an event at 1.5 s is due at 1.4999999995 s
    // instead of slipping a frame.
    constexpr double kEps = 1e-9;
    while (true) {
        // Testing the head of each list is enough, since nothing behind it can be due earlier.
        bool timeDue = timeCursor_ < byTime_.size() && byTime_[timeCursor_].t <= elapsed + kEps;
        bool frameDue = frameCursor_ < byFrame_.size() && byFrame_[frameCursor_].frame <= frame;
        if (!timeDue && !frameDue) break;
        // With both heads due, the one earlier in the file goes first: a frame event with order 3
        // is sent before a timed one with order 5.
        bool takeTime = timeDue && (!frameDue || byTime_[timeCursor_].order < byFrame_[frameCursor_].order);
        const Event& e = takeTime ? byTime_[timeCursor_++] : byFrame_[frameCursor_++];
        Fire(input, e);
        // A tap or key press counts as applied once its press is sent, which is why finished()
        // also waits for pendingUps_ to empty.
        ++applied_;
    }
}
