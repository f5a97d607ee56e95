/*
 * Parses one content file and turns its JSON into typed values, recording each problem in the load
 * result under its file and field. ParseFile supplies the document; Object then checks an object's
 * keys, and the readers by key fetch its members. Those readers use Find to decide whether a
 * member is present, then check its type and, for numbers, its range. Failures come back as false,
 * null or an empty optional, so a caller can carry on and collect several errors in one pass. An
 * absent optional member leaves the output untouched, which lets defaults set beforehand survive.
 */
#include "content/json_reader.h"

#include <cmath>
#include <limits>

#include "platform/storage/json_input.h"
#include "platform/ui/ui_types.h"

// Only records the problem; the calling function must still return its own failure value.
void JsonReader::Error(const std::string& field, std::string message) {
    result_.errors.push_back({file_, field, std::move(message)});
}

void JsonReader::Warning(const std::string& field, std::string message) {
    result_.warnings.push_back({file_, field, std::move(message)});
}

std::optional<nlohmann::json> JsonReader::ParseFile() {
    using JsonInput::Problem;
    // Repeated keys are refused because a parsed object keeps one value per key, and the other
    // would vanish unnoticed.
    auto doc = JsonInput::ReadFile(file_, JsonInput::Limits{.maxBytes = kMaxContentFileBytes, .uniqueKeys = true});
    switch (doc.problem) {
        // The value is a member of doc, which a plain return would copy, so the tree is moved out
        // explicitly.
        case Problem::None: return std::move(doc.value);
        case Problem::Missing:
        case Problem::CannotOpen: Error("", "cannot open the file"); break;
        case Problem::CannotRead: Error("", "cannot read the file"); break;
        case Problem::TooLarge: Error("", "file is larger than " + std::to_string(kMaxContentFileBytes) + " bytes"); break;
        case Problem::TooDeep:
            Error("", "nesting is deeper than " + std::to_string(JsonInput::kMaxDepth) + " levels");
            break;
        case Problem::Malformed: Error("", "invalid JSON: " + doc.detail); break;
        // Here the detail is the field itself, while for malformed JSON it extends the message.
        // The other problems leave the field empty, meaning the whole file.
        case Problem::RepeatedKey: Error(doc.detail, "key given more than once"); break;
    }
    return std::nullopt;
}

std::string JsonReader::Member(const std::string& field, std::string_view key) {
    return JsonInput::MemberPath(field, key);
}

std::string JsonReader::Element(const std::string& field, size_t index) { return JsonInput::ElementPath(field, index); }

// The words carry their article because callers append them straight after "got".
const char* JsonReader::TypeName(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return "null";
        case json::value_t::object: return "an object";
        case json::value_t::array: return "an array";
        case json::value_t::string: return "a string";
        case json::value_t::boolean: return "a boolean";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return "an integer";
        case json::value_t::number_float: return "a number with a fraction";
        case json::value_t::binary: return "binary data";
        case json::value_t::discarded: return "nothing";
    }
    return "an unknown value";
}

// Goes through all keys even after a failure, so several misspelt fields are reported together.
// Absent keys are not noticed here; Find reports those.
bool JsonReader::Object(const json& j, const std::string& field, std::initializer_list<std::string_view> allowed) {
    if (!j.is_object()) {
        Error(field, std::string("expected an object, got ") + TypeName(j));
        return false;
    }
    bool ok = true;
    for (const auto& [key, value] : j.items()) {
        // Any object may carry a comment without listing it in allowed, provided it is a string.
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

// The result points into obj and is valid only while that document lives unchanged.
const nlohmann::json* JsonReader::Find(const json& obj, const std::string& field, std::string_view key, bool required) {
    if (obj.is_object()) {
        // An explicit null counts as absent: it is "missing" for a required key and keeps the
        // default for an optional one.
        auto it = obj.find(key);
        if (it != obj.end() && !it->is_null()) return &*it;
    }
    if (required) Error(Member(field, key), "missing");
    return nullptr;
}

bool JsonReader::IntValue(const json& v, const std::string& path, int32_t& out) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    // Must come before the signed test, which is also true for unsigned values. Read as int64_t,
    // 18446744073709551615 would become -1 and pass the range check.
    if (v.is_number_unsigned()) {
        const auto u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(hi)) {
            Error(path, "integer out of range");
            return false;
        }
        out = static_cast<int32_t>(u);
        return true;
    }
    // Parsed negative integers arrive here. A value written as 3.0 is stored as a float, so it is
    // refused below.
    if (v.is_number_integer()) {
        const auto i = v.get<int64_t>();
        if (i < lo || i > hi) {
            Error(path, "integer out of range");
            return false;
        }
        out = static_cast<int32_t>(i);
        return true;
    }
    Error(path, std::string("expected an integer, got ") + TypeName(v));
    return false;
}

bool JsonReader::FloatValue(const json& v, const std::string& path, float& out) {
    if (!v.is_number()) {
        Error(path, std::string("expected a number, got ") + TypeName(v));
        return false;
    }
    const double d = v.get<double>();
    // Compared as a double before narrowing, because converting a value beyond float's range is
    // undefined. 1e39 is refused here, as float ends near 3.4e38.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
        Error(path, "number out of range");
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

bool JsonReader::StringValue(const json& v, const std::string& path, std::string& out) {
    if (!v.is_string()) {
        Error(path, std::string("expected a string, got ") + TypeName(v));
        return false;
    }
    out = v.get<std::string>();
    return true;
}

bool JsonReader::ColorValue(const json& v, const std::string& path, glm::vec4& out) {
    std::string s;
    if (!v.is_string()) {
        Error(path, std::string("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got ") + TypeName(v));
        return false;
    }
    s = v.get<std::string>();
    glm::vec4 parsed;
    // Lengths 7 and 9 are '#' plus six or eight digits. Testing the length first means s[0] is
    // never read from an empty string.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#' || !ParseHexColor(s, parsed)) {
        Error(path, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"");
        return false;
    }
    out = parsed;
    return true;
}

// The caller's buffer must hold n floats. On failure it may be partly written, so its contents
// count only when the result is true.
bool JsonReader::VecValue(const json& v, const std::string& path, float* out, size_t n) {
    if (!v.is_array() || v.size() != n) {
        Error(path, "expected an array of " + std::to_string(n) + " numbers, got " +
                        (v.is_array() ? std::to_string(v.size()) + " entries" : std::string(TypeName(v))));
        return false;
    }
    bool ok = true;
    // FloatValue stands before && so that it runs even after a failure: ["a", 2, "b"] reports
    // entries 0 and 2, not just the first.
    for (size_t i = 0; i < n; ++i) ok = FloatValue(v[i], Element(path, i), out[i]) && ok;
    return ok;
}

bool JsonReader::Int(const json& obj, const std::string& field, std::string_view key, int32_t& out, bool required) {
    const json* v = Find(obj, field, key, required);
    // An absent member succeeds only if it was optional; Find has already reported a missing
    // required one.
    return v ? IntValue(*v, Member(field, key), out) : !required;
}

bool JsonReader::Float(const json& obj, const std::string& field, std::string_view key, float& out, bool required) {
    const json* v = Find(obj, field, key, required);
    return v ? FloatValue(*v, Member(field, key), out) : !required;
}

bool JsonReader::String(const json& obj, const std::string& field, std::string_view key, std::string& out,
                        bool required) {
    const json* v = Find(obj, field, key, required);
    return v ? StringValue(*v, Member(field, key), out) : !required;
}

bool JsonReader::Color(const json& obj, const std::string& field, std::string_view key, glm::vec4& out,
                       bool required) {
    const json* v = Find(obj, field, key, required);
    return v ? ColorValue(*v, Member(field, key), out) : !required;
}

bool JsonReader::Vec2(const json& obj, const std::string& field, std::string_view key, glm::vec2& out, bool required) {
    const json* v = Find(obj, field, key, required);
    // A local buffer takes the partial writes, so out changes only once both numbers are valid.
    float f[2];
    if (!v) return !required;
    if (!VecValue(*v, Member(field, key), f, 2)) return false;
    out = {f[0], f[1]};
    return true;
}

bool JsonReader::Vec3(const json& obj, const std::string& field, std::string_view key, glm::vec3& out, bool required) {
    const json* v = Find(obj, field, key, required);
    float f[3];
    if (!v) return !required;
    if (!VecValue(*v, Member(field, key), f, 3)) return false;
    out = {f[0], f[1], f[2]};
    return true;
}

// Null means either absent or of the wrong type; only the recorded errors tell them apart. An
// empty array is returned as a valid pointer.
const nlohmann::json* JsonReader::Array(const json& obj, const std::string& field, std::string_view key, bool required) {
    const json* v = Find(obj, field, key, required);
    if (!v) return nullptr;
    if (!v->is_array()) {
        Error(Member(field, key), std::string("expected an array, got ") + TypeName(*v));
        return nullptr;
    }
    return v;
}
