/*
 * Turns a JSON description of an animation state machine into an AnimatorController, or into one
 * line of error text naming the offending field. Text is parsed, then read in the order
 * parameters, states, transitions, because conditions refer to parameters and transitions refer to
 * states; names become indices on the way. A small reader per JSON object checks keys, types and
 * ranges and records problems in a string shared by the whole load. A last validation pass works
 * on the finished structs alone and settles the condition indices again. Failure gives a null
 * pointer and fills the error; success leaves the error untouched.
 */
#include "platform/anim/animator_controller.h"

#include "platform/anim/animator.h"

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include "platform/storage/json_input.h"
#include "platform/storage/json_reader.h"

namespace {

using nlohmann::json;

struct Named {
    const char* name;
    int value;
};

// The value column is cast straight to the matching enum. TypeName and PoseKindName also go the
// other way, using the enum as a row number, so in the type and pose tables a row's position must
// equal its value: reordering rows would misname them.
constexpr Named kParamTypes[] = {{"float", 0}, {"int", 1}, {"bool", 2}, {"trigger", 3}};
constexpr Named kOps[] = {{"if", 0}, {"ifnot", 1}, {"greater", 2}, {"less", 3}, {"equals", 4}, {"notequal", 5}};
constexpr Named kPoses[] = {{"idle", 0}, {"run", 1}, {"hop", 2}, {"pulse", 3}, {"lunge", 4}, {"fall", 5}};

// Exact, case-sensitive match; -1 means no such name and has to be tested before the cast to an
// enum.
template <size_t N>
int Lookup(const Named (&table)[N], const std::string& s) {
    for (const auto& n : table)
        if (s == n.name) return n.value;
    return -1;
}

// Joins the names for error messages, as in "float, int, bool, trigger", so a row added to a table
// shows up in the message by itself.
template <size_t N>
std::string Choices(const Named (&table)[N]) {
    std::string out;
    for (const auto& n : table) out += std::string(out.empty() ? "" : ", ") + n.name;
    return out;
}

// The amount a state gets when the document gives none. Kinds not named here get 0.
float DefaultAmount(PoseKind k) {
    switch (k) {
        case PoseKind::Hop: return 0.4f;
        case PoseKind::Pulse: return 1.25f;
        case PoseKind::Lunge: return 0.3f;
        case PoseKind::Fall: return 1.f;
        default: return 0.f;
    }
}

// Which comparisons make sense for a type: a trigger can only be tested for being set, and a float
// has no equality tests. Both the JSON reading and Validate rely on this one rule. The final
// return covers a type value outside the enum.
bool ModeFits(AnimatorParameterType type, AnimatorConditionMode mode) {
    using M = AnimatorConditionMode;
    switch (type) {
        case AnimatorParameterType::Bool: return mode == M::If || mode == M::IfNot;
        case AnimatorParameterType::Trigger: return mode == M::If;
        case AnimatorParameterType::Int:
            return mode == M::Greater || mode == M::Less || mode == M::Equals || mode == M::NotEqual;
        case AnimatorParameterType::Float: return mode == M::Greater || mode == M::Less;
    }
    return false;
}

const char* TypeName(AnimatorParameterType t) { return kParamTypes[static_cast<int>(t)].name; }

// One object of the controller document, read through the reader of outside JSON (which checks the
// types); the ranges and the first problem's wording are the controller's own.
class Reader {
public:
    // The callback keeps only the first problem, since later ones are often consequences of it,
    // and writes it as "field: what", or as the bare text when there is no field.
    Reader(const json& j, std::string path, std::string& error)
        : j_(j), path_(std::move(path)), error_(error), r_("", [this](const std::string& field, const std::string& what) {
              if (failed_) return;
              failed_ = true;
              error_ = field.empty() ? what : field + ": " + what;
          }) {}
    // The callback inside r_ holds this object's address, so a copy would report into the reader
    // it was copied from.
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool Object(std::initializer_list<std::string_view> allowed) { return r_.Object(j_, path_, allowed); }
    bool Has(const char* key) const { return j_.contains(key); }
    // Call only after Has: on a const json object, indexing a missing key is undefined rather than
    // an insertion.
    const json& operator[](const char* key) const { return j_[key]; }

    // Leaves `out` alone when the key is absent or the value is refused, so a caller can preset a
    // default, as is done with the pose name. Absence fails only if `required`; an empty string
    // always does.
    bool String(const char* key, std::string& out, bool required) {
        if (!Has(key)) return required ? Fail(key, "missing") : true;
        std::string s;
        if (!r_.StringValue(j_[key], Path(key), s)) return false;
        if (s.empty()) return Fail(key, "expected a non-empty string");
        out = std::move(s);
        return true;
    }
    // An absent key succeeds and keeps the caller's preset value. Limits are inclusive except for
    // `min` with `minExclusive`.
    bool Number(const char* key, float& out, float min, bool minExclusive, float max = INFINITY) {
        if (!Has(key)) return true;
        float f = 0;
        if (!r_.FloatValue(j_[key], Path(key), f)) return false;
        // Written as a negated "in range" so that NaN, which fails every comparison, is refused
        // too. The message follows the limits: 0 exclusive reads "above 0", 0 inclusive reads
        // "from 0 up", and 0 with a maximum of 1 reads "from 0 to 1".
        if (!((minExclusive ? f > min : f >= min) && f <= max)) {
            std::string range = std::string(minExclusive ? "above " : "from ") + Num(min) +
                                (std::isinf(max) ? std::string(minExclusive ? "" : " up") : " to " + Num(max));
            return Fail(key, "expected a number " + range);
        }
        out = f;
        return true;
    }
    bool Bool(const char* key, bool& out) { return !Has(key) || r_.BoolValue(j_[key], Path(key), out); }
    // Checks the shape only; the elements are the caller's to read. An empty array passes.
    bool Array(const char* key, bool required) {
        if (!Has(key)) return required ? Fail(key, "missing") : true;
        if (!j_[key].is_array()) return Fail(key, std::string("expected an array, got ") + JsonReader::TypeName(j_[key]));
        return true;
    }
    std::string Path(const std::string& key) const { return key.empty() ? path_ : JsonReader::Member(path_, key); }
    // Clears the flag first so that this message is let through even if one was recorded before.
    // An empty key reports against the object itself. Returns false so that callers can fail and
    // return in one statement.
    bool Fail(const std::string& key, const std::string& what) {
        failed_ = false;
        r_.Error(Path(key), what);
        return false;
    }

private:
    // Stream formatting keeps the number short: 1.5 prints as "1.5", where std::to_string would
    // give "1.500000".
    static std::string Num(float f) {
        std::ostringstream s;
        s << f;
        return s.str();
    }
    // The document and the error string are held by reference and must outlive the reader.
    const json& j_;
    std::string path_;
    std::string& error_;
    bool failed_ = false;
    JsonReader r_;
};

// Needs the controller's parameters already loaded, because the allowed ops and the need for a
// value both depend on the parameter's type.
bool ReadCondition(const json& j, const std::string& path, AnimatorController& c, AnimatorCondition& out,
                   std::string& error) {
    Reader r(j, path, error);
    if (!r.Object({"param", "op", "value"})) return false;
    std::string op;
    if (!r.String("param", out.parameter, true) || !r.String("op", op, true)) return false;
    out.index = c.FindParameter(out.parameter);
    if (out.index < 0) return r.Fail("param", "unknown parameter '" + out.parameter + "'");
    int m = Lookup(kOps, op);
    if (m < 0) return r.Fail("op", "unknown op '" + op + "' (one of " + Choices(kOps) + ")");
    out.mode = static_cast<AnimatorConditionMode>(m);
    auto type = c.parameters[static_cast<size_t>(out.index)].type;
    if (!ModeFits(type, out.mode))
        return r.Fail("op",
                      "'" + op + "' does not apply to the " + TypeName(type) + " parameter '" + out.parameter + "'");
    bool needsValue = type == AnimatorParameterType::Int || type == AnimatorParameterType::Float;
    if (needsValue) {
        if (!r.Has("value")) return r.Fail("value", "missing");
        // Minus infinity as the lower limit, with the default upper one, means no range is
        // imposed.
        if (!r.Number("value", out.threshold, -INFINITY, false)) return false;
        // The threshold is stored as a float even for ints, so wholeness is checked on the JSON
        // value: 3 is accepted, 3.0 is not.
        if (type == AnimatorParameterType::Int && !r["value"].is_number_integer())
            return r.Fail("value", "expected a whole number for the int parameter '" + out.parameter + "'");
    } else if (r.Has("value")) {
        // A value on a bool or trigger condition is refused rather than ignored, so the document
        // cannot suggest a comparison that is never made.
        return r.Fail("value", "not used by the " + std::string(TypeName(type)) + " parameter '" + out.parameter + "'");
    }
    return true;
}

}  // namespace

const char* PoseKindName(PoseKind kind) { return kPoses[static_cast<int>(kind)].name; }

int AnimatorController::FindState(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

// Maps a process-wide parameter id to this controller's index through a table built on first use
// and rebuilt when the number of parameters changes. With ids 5 and 2 for parameters 0 and 1, the
// table has six slots: slot 5 holds 0, slot 2 holds 1 and the rest hold -1.
int AnimatorController::ParameterOfHash(int id) const {
    if (byHash_.empty() || byHashFor_ != parameters.size()) {
        byHash_.clear();
        byHashFor_ = parameters.size();
        for (size_t i = 0; i < parameters.size(); ++i) {
            const size_t h = static_cast<size_t>(Animator::StringToHash(parameters[i].name));
            if (byHash_.size() <= h) byHash_.resize(h + 1, -1);
            if (byHash_[h] < 0) byHash_[h] = static_cast<int>(i);  // the first of equal names, as by name
        }
        // Without parameters the table would stay empty and be rebuilt on every call; one -1 slot
        // marks it as built.
        if (byHash_.empty()) byHash_.push_back(-1);
    }
    // Ids are shared by all controllers, so one beyond this table is normal and means the
    // parameter is not here.
    return id >= 0 && static_cast<size_t>(id) < byHash_.size() ? byHash_[static_cast<size_t>(id)] : -1;
}

int AnimatorController::FindParameter(std::string_view parameterName) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == parameterName) return static_cast<int>(i);
    return -1;
}

// Not const, because it also writes each condition's index, looked up afresh by name; a controller
// assembled without JSON gets its indices here. Stops at the first problem, so indices after that
// point may not be set.
bool AnimatorController::Validate(std::string& error) {
    auto where = [this](const std::string& s) { return (name.empty() ? std::string("controller") : name) + ": " + s; };
    if (states.empty()) {
        error = where("has no states");
        return false;
    }
    if (defaultState < 0 || defaultState >= static_cast<int>(states.size())) {
        error = where("default state out of range");
        return false;
    }
    auto check = [&](std::vector<AnimatorTransition>& list, const std::string& from) {
        for (auto& t : list) {
            if (t.to < 0 || t.to >= static_cast<int>(states.size())) {
                error = where("a transition from " + from + " leads to no state");
                return false;
            }
            // With nothing to wait for, such a transition would be ready the moment it was looked
            // at.
            if (t.conditions.empty() && !t.hasExitTime) {
                error = where("the transition from " + from + " to " + states[static_cast<size_t>(t.to)].name +
                              " needs a condition or an exit time");
                return false;
            }
            for (auto& c : t.conditions) {
                c.index = FindParameter(c.parameter);
                if (c.index < 0 || !ModeFits(parameters[static_cast<size_t>(c.index)].type, c.mode)) {
                    error = where("the transition from " + from + " tests '" + c.parameter + "', which is " +
                                  (c.index < 0 ? "not a parameter" : "of another type"));
                    return false;
                }
            }
        }
        return true;
    };
    if (!check(anyStateTransitions, "any state")) return false;
    for (auto& s : states) {
        // Negated comparisons again, so a NaN length or speed is caught as well.
        if (!(s.length > 0.f) || !(s.speed >= 0.f)) {
            error = where("state " + s.name + " needs a length above 0 and a speed of 0 or more");
            return false;
        }
        if (!check(s.transitions, s.name)) return false;
    }
    return true;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const json& doc, const std::string& source,
                                                                 std::string& error) {
    auto c = std::make_shared<AnimatorController>();
    c->name = source;
    std::string err;
    // Prefixes the reader's message with the source. The readers below write into `err`, so it
    // must be filled before this is called.
    auto fail = [&]() -> std::shared_ptr<AnimatorController> {
        error = source + ": " + err;
        return nullptr;
    };

    Reader top(doc, "", err);
    if (!top.Object({"name", "parameters", "states", "defaultState", "transitions"})) return fail();
    if (!top.String("name", c->name, false)) return fail();
    if (!top.Array("parameters", false) || !top.Array("states", true) || !top.Array("transitions", false))
        return fail();

    if (top.Has("parameters")) {
        const json& list = top["parameters"];
        for (size_t i = 0; i < list.size(); ++i) {
            Reader r(list[i], "parameters[" + std::to_string(i) + "]", err);
            AnimatorParameter p;
            std::string type;
            if (!r.Object({"name", "type", "default"}) || !r.String("name", p.name, true) ||
                !r.String("type", type, true))
                return fail();
            // Lookups return the first match, so a second parameter of the same name could never
            // be reached.
            if (c->FindParameter(p.name) >= 0) {
                r.Fail("name", "parameter '" + p.name + "' listed twice");
                return fail();
            }
            int t = Lookup(kParamTypes, type);
            if (t < 0) {
                r.Fail("type", "unknown type '" + type + "' (one of " + Choices(kParamTypes) + ")");
                return fail();
            }
            p.type = static_cast<AnimatorParameterType>(t);
            if (r.Has("default")) {
                const json& d = r["default"];
                bool ok = false;
                // Only the field belonging to the type is set. A float accepts whole numbers too,
                // an int refuses 2.0, and a trigger takes a boolean like a bool.
                switch (p.type) {
                    case AnimatorParameterType::Float:
                        ok = d.is_number() && std::isfinite(d.get<double>());
                        if (ok) p.defaultFloat = d.get<float>();
                        break;
                    case AnimatorParameterType::Int:
                        ok = d.is_number_integer();
                        if (ok) p.defaultInt = d.get<int>();
                        break;
                    case AnimatorParameterType::Bool:
                    case AnimatorParameterType::Trigger:
                        ok = d.is_boolean();
                        if (ok) p.defaultBool = d.get<bool>();
                        break;
                }
                if (!ok) {
                    r.Fail("default", std::string("expected a value of type ") + TypeName(p.type));
                    return fail();
                }
            }
            c->parameters.push_back(std::move(p));
        }
    }

    const json& states = top["states"];
    if (states.empty()) {
        top.Fail("states", "expected at least one state");
        return fail();
    }
    for (size_t i = 0; i < states.size(); ++i) {
        Reader r(states[i], "states[" + std::to_string(i) + "]", err);
        AnimatorState s;
        std::string pose = "idle";
        if (!r.Object({"name", "length", "loop", "speed", "pose", "amount", "behaviours"}) ||
            !r.String("name", s.name, true) || !r.Number("length", s.length, 0.f, true) || !r.Bool("loop", s.loop) ||
            !r.Number("speed", s.speed, 0.f, false) || !r.String("pose", pose, false))
            return fail();
        // Transitions use "any" in "from" for the any-state list, so a state with that name could
        // not have transitions of its own.
        if (s.name == "any") {
            r.Fail("name", "'any' names the any-state; choose another name");
            return fail();
        }
        if (c->FindState(s.name) >= 0) {
            r.Fail("name", "state '" + s.name + "' listed twice");
            return fail();
        }
        int k = Lookup(kPoses, pose);
        if (k < 0) {
            r.Fail("pose", "unknown pose '" + pose + "' (one of " + Choices(kPoses) + ")");
            return fail();
        }
        s.pose = static_cast<PoseKind>(k);
        // Has to precede the read of "amount", which overwrites it only when the key is present.
        s.amount = DefaultAmount(s.pose);
        if (!r.Number("amount", s.amount, -INFINITY, false) || !r.Array("behaviours", false)) return fail();
        if (r.Has("behaviours")) {
            const json& list = r["behaviours"];
            for (size_t b = 0; b < list.size(); ++b) {
                std::string at = r.Path("behaviours[" + std::to_string(b) + "]");
                if (!list[b].is_object()) {
                    err = at + ": expected an object";
                    return fail();
                }
                if (!list[b].contains("type") || !list[b]["type"].is_string()) {
                    err = at + ".type: expected the behaviour's type name";
                    return fail();
                }
                // The whole object is kept next to its type name. Its other keys are not checked
                // here, so a mistake in them passes this load.
                s.behaviours.push_back({list[b]["type"].get<std::string>(), list[b]});
            }
        }
        c->states.push_back(std::move(s));
    }

    if (top.Has("defaultState")) {
        std::string def;
        if (!top.String("defaultState", def, true)) return fail();
        c->defaultState = c->FindState(def);
        if (c->defaultState < 0) {
            top.Fail("defaultState", "no state named '" + def + "'");
            return fail();
        }
    }

    if (top.Has("transitions")) {
        const json& list = top["transitions"];
        for (size_t i = 0; i < list.size(); ++i) {
            Reader r(list[i], "transitions[" + std::to_string(i) + "]", err);
            AnimatorTransition t;
            std::string from, to;
            if (!r.Object({"from", "to", "conditions", "exitTime", "duration", "offset", "canTransitionToSelf"}) ||
                !r.String("from", from, true) || !r.String("to", to, true) || !r.Array("conditions", false) ||
                !r.Number("duration", t.duration, 0.f, false) || !r.Number("offset", t.offset, 0.f, false, 1.f) ||
                !r.Bool("canTransitionToSelf", t.canTransitionToSelf))
                return fail();
            // Both "any" and an unknown name give -1 here; the next test tells them apart by the
            // text. "any" as a target fails, since no state can bear that name.
            int fromIndex = from == "any" ? -1 : c->FindState(from);
            if (from != "any" && fromIndex < 0) {
                r.Fail("from", "no state named '" + from + "'");
                return fail();
            }
            t.to = c->FindState(to);
            if (t.to < 0) {
                r.Fail("to", "no state named '" + to + "'");
                return fail();
            }
            if (r.Has("exitTime")) {
                // Set by the key's presence rather than its value, so an exit time of 0 still
                // counts as one.
                t.hasExitTime = true;
                if (!r.Number("exitTime", t.exitTime, 0.f, false)) return fail();
            }
            if (r.Has("conditions")) {
                const json& conds = r["conditions"];
                for (size_t k = 0; k < conds.size(); ++k) {
                    AnimatorCondition cond;
                    if (!ReadCondition(conds[k], r.Path("conditions[" + std::to_string(k) + "]"), *c, cond, err))
                        return fail();
                    t.conditions.push_back(std::move(cond));
                }
            }
            // An empty "conditions" array counts the same as a missing one.
            if (t.conditions.empty() && !t.hasExitTime) {
                r.Fail("", "needs \"conditions\" or an \"exitTime\", or it would fire at once");
                return fail();
            }
            // A negative index can only mean "any" by now. Appending keeps the document's order
            // within each list.
            if (fromIndex < 0)
                c->anyStateTransitions.push_back(std::move(t));
            else
                c->states[static_cast<size_t>(fromIndex)].transitions.push_back(std::move(t));
        }
    }
    // Validate puts the controller's name in front of its own messages, so its text is returned
    // directly instead of through fail(), which would add a second prefix.
    std::string invalid;
    if (!c->Validate(invalid)) {
        error = invalid;
        return nullptr;
    }
    return c;
}

// A syntax error is passed on as JsonInput worded it. `source` serves as the label in messages and
// as the controller's name if the document has none.
std::shared_ptr<AnimatorController> AnimatorController::Parse(const std::string& text, const std::string& source,
                                                              std::string& error) {
    auto doc = JsonInput::Parse(text, source);
    if (!doc.ok) {
        error = doc.error;
        return nullptr;
    }
    return FromJson(doc.value, source, error);
}

// Opened as binary so the bytes reach the parser without newline translation. The path becomes the
// source label.
std::shared_ptr<AnimatorController> AnimatorController::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path, error);
}
