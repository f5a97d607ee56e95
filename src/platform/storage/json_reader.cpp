/*
 * Pulls typed values out of parsed JSON and reports each mismatch, with the path of the field, to
 * the error sink. A keyed reader looks its member up with Find() and passes it to the matching
 * Value method, which checks the type and range and converts it. An absent optional member counts
 * as success and an absent required one as failure. The keyed readers write out only when a value
 * was accepted, so callers can fill in defaults beforehand. ParseFile() sends the refusals of
 * JsonInput through the same sink.
 */
#include "platform/storage/json_reader.h"

#include <cmath>
#include <limits>

#include <spdlog/fmt/fmt.h>

#include "platform/core/log.h"
#include "platform/ui/ui_types.h"

JsonReader::JsonReader(std::string source, Sink onError, Sink onWarning)
    : source_(std::move(source)), onError_(std::move(onError)), onWarning_(std::move(onWarning)) {}

JsonReader JsonReader::Logging(std::string source, std::string tag) {
    // The lambda needs its own copy because source is moved into the constructor in the same call,
    // and the order in which arguments are evaluated is not fixed.
    std::string src = source;
    return JsonReader(std::move(source), [src, tag](const std::string& field, const std::string& message) {
        // An empty field means the message concerns the document as a whole, as ParseFile()
        // reports most of its failures.
        if (field.empty()) Log::Error("{}{}: {}; using the defaults", tag, src, message);
        else Log::Error("{}{}: field \"{}\" {}; using the default", tag, src, field, message);
    });
}

void JsonReader::Error(const std::string& field, std::string message) {
    // Counted even when no sink is set, so the total does not depend on who is listening.
    ++errors_;
    if (onError_) onError_(field, message);
}

void JsonReader::Warning(const std::string& field, std::string message) {
    // Warnings leave errors_ unchanged.
    if (onWarning_) onWarning_(field, message);
}

// Returns nullopt after reporting exactly one error. A file whose whole content is null parses
// correctly, so the optional is then engaged and holds a JSON null.
std::optional<nlohmann::json> JsonReader::ParseFile(const JsonInput::Limits& limits) {
    using JsonInput::Problem;
    auto doc = JsonInput::ReadFile(source_, limits);
    switch (doc.problem) {
        // Moved explicitly because a member of a local is not moved on return by itself, and the
        // whole tree would be copied.
        case Problem::None: return std::move(doc.value);
        case Problem::Missing:
        case Problem::CannotOpen: Error("", "cannot open the file"); break;
        case Problem::CannotRead: Error("", "cannot read the file"); break;
        case Problem::TooLarge: Error("", "file is larger than " + std::to_string(limits.maxBytes) + " bytes"); break;
        case Problem::TooDeep:
            Error("", "nesting is deeper than " + std::to_string(limits.maxDepth) + " levels");
            break;
        case Problem::Malformed: Error("", "invalid JSON: " + doc.detail); break;
        // For this problem detail holds the path of the key, so it is passed as the field rather
        // than as part of the message.
        case Problem::RepeatedKey: Error(doc.detail, "key given more than once"); break;
    }
    return std::nullopt;
}

// The phrases carry their own article so that they fit straight after "got " in the messages.
const char* JsonReader::TypeName(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return "null";
        case json::value_t::object: return "an object";
        case json::value_t::array: return "an array";
        case json::value_t::string: return "a string";
        case json::value_t::boolean: return "a boolean";
        // The parser stores non-negative integers as unsigned and negative ones as signed, so both
        // kinds share one wording.
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return "an integer";
        // Depends on how the number was written: 1.0 and 1e3 are stored as floats as well, and so
        // is an integer too large for 64 bits.
        case json::value_t::number_float: return "a number with a fraction";
        case json::value_t::binary: return "binary data";
        case json::value_t::discarded: return "nothing";
    }
    return "an unknown value";
}

// Goes on after a bad key, so one call reports every unknown field of the object. It looks only at
// the names; apart from "comment", the values are left to the typed readers.
bool JsonReader::Object(const json& j, const std::string& field, std::initializer_list<std::string_view> allowed) {
    if (!j.is_object()) {
        Error(field, std::string("expected an object, got ") + TypeName(j));
        return false;
    }
    bool ok = true;
    for (const auto& [key, value] : j.items()) {
        // Accepted in any object without being listed in allowed, provided it is a string.
        if (key == "comment") {
            if (!value.is_string()) {
                Error(Member(field, key), std::string("expected a string, got ") + TypeName(value));
                ok = false;
            }
            continue;
        }
        bool known = false;
        for (auto a : allowed) known = known || a == key;
        if (!known) {
            Error(Member(field, key), "unknown field");
            ok = false;
        }
    }
    return ok;
}

// Returns a pointer into obj, valid only while obj lives and is not changed. A null value counts
// as absent, so {"a": null} keeps the default of an optional field and is "missing" for a required
// one. The same goes for an obj that is not an object.
const nlohmann::json* JsonReader::Find(const json& obj, const std::string& field, std::string_view key, bool required) {
    if (obj.is_object()) {
        auto it = obj.find(key);
        if (it != obj.end() && !it->is_null()) return &*it;
    }
    if (required) Error(Member(field, key), "missing");
    return nullptr;
}

bool JsonReader::BoolValue(const json& v, const std::string& path, bool& out) {
    if (!v.is_boolean()) {
        Error(path, std::string("expected true or false, got ") + TypeName(v));
        return false;
    }
    out = v.get<bool>();
    return true;
}

bool JsonReader::Int64Value(const json& v, const std::string& path, int64_t& out) {
    // Has to be tested before is_number_integer(), which is true for unsigned values as well.
    if (v.is_number_unsigned()) {
        // 9223372036854775808 is one more than int64_t can hold; the cast below would turn it into
        // a negative number.
        if (v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            Error(path, "integer out of range");
            return false;
        }
        out = static_cast<int64_t>(v.get<uint64_t>());
        return true;
    }
    if (v.is_number_integer()) {
        out = v.get<int64_t>();
        return true;
    }
    // Floats end up here too, so 3.0 is refused rather than converted.
    Error(path, std::string("expected an integer, got ") + TypeName(v));
    return false;
}

bool JsonReader::IntValue(const json& v, const std::string& path, int32_t& out) {
    int64_t wide = 0;
    // Read at full width first, so that 2147483648 is seen as out of range instead of being cut to
    // 32 bits. A failure has already been reported by Int64Value().
    if (!Int64Value(v, path, wide)) return false;
    if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max()) {
        Error(path, "integer out of range");
        return false;
    }
    out = static_cast<int32_t>(wide);
    return true;
}

bool JsonReader::FloatValue(const json& v, const std::string& path, float& out) {
    if (!v.is_number()) {
        Error(path, std::string("expected a number, got ") + TypeName(v));
        return false;
    }
    const double d = v.get<double>();
    // A value such as 1e39 is finite as a double but beyond float, and converting it would be
    // undefined. The limit is therefore tested before the cast.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
        Error(path, "number out of range");
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

bool JsonReader::NumberValue(const json& v, const std::string& path, double& out, double min, double max) {
    if (!v.is_number()) {
        Error(path, std::string("expected a number, got ") + TypeName(v));
        return false;
    }
    const double d = v.get<double>();
    // Both bounds are inclusive. Written as a negation so that NaN, for which every comparison is
    // false, is refused as well.
    if (!(d >= min && d <= max)) {
        Error(path, fmt::format("must be between {} and {}, got {}", min, max, d));
        return false;
    }
    out = d;
    return true;
}

bool JsonReader::StringValue(const json& v, const std::string& path, std::string& out, size_t maxLength) {
    if (!v.is_string()) {
        Error(path, std::string("expected a string, got ") + TypeName(v));
        return false;
    }
    const auto& s = v.get_ref<const std::string&>();
    // size() counts bytes, so a character outside ASCII uses up more than one of maxLength.
    if (s.size() > maxLength) {
        Error(path, "is longer than " + std::to_string(maxLength) + " characters");
        return false;
    }
    out = s;
    return true;
}

bool JsonReader::StringListValue(const json& v, const std::string& path, std::vector<std::string>& out,
                                 size_t maxItems) {
    if (!v.is_array()) {
        Error(path, std::string("expected an array of strings, got ") + TypeName(v));
        return false;
    }
    if (v.size() > maxItems) {
        Error(path, fmt::format("has {} entries; at most {} allowed", v.size(), maxItems));
        return false;
    }
    // Collected aside, so a bad entry halfway leaves out as it was. Reading stops at the first bad
    // entry, and that is the only one reported.
    std::vector<std::string> items;
    items.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        std::string s;
        if (!StringValue(v[i], Element(path, i), s)) return false;
        items.push_back(std::move(s));
    }
    out = std::move(items);
    return true;
}

bool JsonReader::ColorValue(const json& v, const std::string& path, glm::vec4& out) {
    if (!v.is_string()) {
        Error(path, std::string("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got ") + TypeName(v));
        return false;
    }
    const std::string s = v.get<std::string>();
    glm::vec4 parsed;
    // The lengths are # plus six or eight hex digits. Testing the size first also means s[0] is
    // not looked at for an empty string.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#' || !ParseHexColor(s, parsed)) {
        Error(path, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"");
        return false;
    }
    out = parsed;
    return true;
}

// out must have room for n floats. When one entry is bad the others are still written, which is
// why Vec2() and Vec3() pass a scratch array.
bool JsonReader::VecValue(const json& v, const std::string& path, float* out, size_t n) {
    if (!v.is_array() || v.size() != n) {
        Error(path, "expected an array of " + std::to_string(n) + " numbers, got " +
                        (v.is_array() ? std::to_string(v.size()) + " entries" : std::string(TypeName(v))));
        return false;
    }
    bool ok = true;
    // FloatValue() stands left of the && so that it runs for each entry even after a failure, and
    // every bad one is reported.
    for (size_t i = 0; i < n; ++i) ok = FloatValue(v[i], Element(path, i), out[i]) && ok;
    return ok;
}

bool JsonReader::Bool(const json& obj, const std::string& field, std::string_view key, bool& out, bool required) {
    const json* v = Find(obj, field, key, required);
    // When the member is absent, Find() has already reported it if it was required, so only the
    // return value remains to be chosen. The other keyed readers follow the same pattern.
    return v ? BoolValue(*v, Member(field, key), out) : !required;
}

bool JsonReader::Int(const json& obj, const std::string& field, std::string_view key, int32_t& out, bool required) {
    const json* v = Find(obj, field, key, required);
    return v ? IntValue(*v, Member(field, key), out) : !required;
}

bool JsonReader::Int(const json& obj, const std::string& field, std::string_view key, int32_t& out, int32_t min,
                     int32_t max, bool required) {
    const json* v = Find(obj, field, key, required);
    if (!v) return !required;
    int32_t n = 0;
    if (!IntValue(*v, Member(field, key), n)) return false;
    // Both ends are allowed: with min 1 and max 10, 10 passes and 11 is refused. The number sits
    // in n until then, so a refused one does not reach out.
    if (n < min || n > max) {
        Error(Member(field, key), fmt::format("must be between {} and {}, got {}", min, max, n));
        return false;
    }
    out = n;
    return true;
}

bool JsonReader::Int64(const json& obj, const std::string& field, std::string_view key, int64_t& out, bool required) {
    const json* v = Find(obj, field, key, required);
    return v ? Int64Value(*v, Member(field, key), out) : !required;
}

bool JsonReader::Float(const json& obj, const std::string& field, std::string_view key, float& out, bool required) {
    const json* v = Find(obj, field, key, required);
    return v ? FloatValue(*v, Member(field, key), out) : !required;
}

bool JsonReader::Number(const json& obj, const std::string& field, std::string_view key, double& out, double min,
                        double max, bool required) {
    const json* v = Find(obj, field, key, required);
    // The range is checked inside NumberValue(), so min and max apply only to a value that is
    // present; a default already in out is not tested.
    return v ? NumberValue(*v, Member(field, key), out, min, max) : !required;
}

bool JsonReader::String(const json& obj, const std::string& field, std::string_view key, std::string& out,
                        bool required, size_t maxLength) {
    const json* v = Find(obj, field, key, required);
    // Required asks only for presence: an empty string is a value like any other and is accepted.
    return v ? StringValue(*v, Member(field, key), out, maxLength) : !required;
}

bool JsonReader::StringList(const json& obj, const std::string& field, std::string_view key,
                            std::vector<std::string>& out, bool required, size_t maxItems) {
    const json* v = Find(obj, field, key, required);
    // An empty array is accepted and empties out, unlike an absent one, which leaves its contents
    // alone.
    return v ? StringListValue(*v, Member(field, key), out, maxItems) : !required;
}

bool JsonReader::Color(const json& obj, const std::string& field, std::string_view key, glm::vec4& out,
                       bool required) {
    const json* v = Find(obj, field, key, required);
    return v ? ColorValue(*v, Member(field, key), out) : !required;
}

bool JsonReader::Vec2(const json& obj, const std::string& field, std::string_view key, glm::vec2& out, bool required) {
    const json* v = Find(obj, field, key, required);
    float f[2];
    // f is still uninitialised here and may be read only after VecValue() has succeeded.
    if (!v) return !required;
    if (!VecValue(*v, Member(field, key), f, 2)) return false;
    out = {f[0], f[1]};
    return true;
}

bool JsonReader::Vec3(const json& obj, const std::string& field, std::string_view key, glm::vec3& out, bool required) {
    const json* v = Find(obj, field, key, required);
    float f[3];
    if (!v) return !required;
    // The components are accepted together or not at all: [1, "x", 3] fills f[0] and f[2], but out
    // keeps its old value.
    if (!VecValue(*v, Member(field, key), f, 3)) return false;
    out = {f[0], f[1], f[2]};
    return true;
}

// Null means either absent or not an array. An absent optional array is not reported, but a wrong
// type is an error even when the field is optional. The entries are not checked here.
const nlohmann::json* JsonReader::Array(const json& obj, const std::string& field, std::string_view key, bool required) {
    const json* v = Find(obj, field, key, required);
    if (!v) return nullptr;
    if (!v->is_array()) {
        Error(Member(field, key), std::string("expected an array, got ") + TypeName(*v));
        return nullptr;
    }
    return v;
}

// Checks only that the member is an object. Its keys are not compared with any list, so a caller
// that wants unknown fields refused must pass the result to Object(). As with Find(), the pointer
// refers into obj.
const nlohmann::json* JsonReader::Nested(const json& obj, const std::string& field, std::string_view key,
                                         bool required) {
    const json* v = Find(obj, field, key, required);
    if (!v) return nullptr;
    if (!v->is_object()) {
        Error(Member(field, key), std::string("expected an object, got ") + TypeName(*v));
        return nullptr;
    }
    return v;
}
