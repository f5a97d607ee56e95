#pragma once
// The one reader of JSON that comes from outside (content files, settings files of the service
// stand-ins, the save record): fields read by type and range, each problem handed to the caller's
// sink with the field's path ("items[3].parts[0].kind") and what is wrong, the value left as it
// was. Messages never quote a string's value, so a secret read through it never reaches a log line.
// Never throws.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "platform/storage/json_input.h"

class JsonReader {
public:
    using json = nlohmann::json;
    // Told of one problem: the field's path (empty for the document) and what is wrong with it.
    using Sink = std::function<void(const std::string& field, const std::string& message)>;

    JsonReader(std::string source, Sink onError, Sink onWarning = {});
    // A reader whose problems are error lines "<tag><source>: field "<field>" <message>; using the
    // default" (settings files, where a bad field keeps its default).
    static JsonReader Logging(std::string source, std::string tag);

    const std::string& source() const { return source_; }
    int errors() const { return errors_; }
    void Error(const std::string& field, std::string message);
    void Warning(const std::string& field, std::string message);

    // The file's JSON, or nothing after reporting why (missing, too big, too deep, malformed, a key
    // given twice when limits ask for unique keys).
    std::optional<json> ParseFile(const JsonInput::Limits& limits);

    // j must be an object whose keys are all in allowed; "comment" (a string) is always allowed.
    bool Object(const json& j, const std::string& field, std::initializer_list<std::string_view> allowed);
    // obj[key], or null after reporting it missing when required. A JSON null counts as absent.
    const json* Find(const json& obj, const std::string& field, std::string_view key, bool required = true);

    // Readers of obj[key]: false after a reported problem. An absent optional key keeps out as it
    // was and returns true.
    bool Bool(const json& obj, const std::string& field, std::string_view key, bool& out, bool required = true);
    bool Int(const json& obj, const std::string& field, std::string_view key, int32_t& out, bool required = true);
    bool Int(const json& obj, const std::string& field, std::string_view key, int32_t& out, int32_t min, int32_t max,
             bool required = true);
    bool Int64(const json& obj, const std::string& field, std::string_view key, int64_t& out, bool required = true);
    bool Float(const json& obj, const std::string& field, std::string_view key, float& out, bool required = true);
    bool Number(const json& obj, const std::string& field, std::string_view key, double& out, double min, double max,
                bool required = true);
    bool String(const json& obj, const std::string& field, std::string_view key, std::string& out,
                bool required = true, size_t maxLength = 1u << 20);
    bool StringList(const json& obj, const std::string& field, std::string_view key, std::vector<std::string>& out,
                    bool required = true, size_t maxItems = 1u << 16);
    bool Color(const json& obj, const std::string& field, std::string_view key, glm::vec4& out,
               bool required = true);
    bool Vec2(const json& obj, const std::string& field, std::string_view key, glm::vec2& out, bool required = true);
    bool Vec3(const json& obj, const std::string& field, std::string_view key, glm::vec3& out, bool required = true);
    // obj[key] as an array (or an object), or null after a reported problem (or when absent and optional).
    const json* Array(const json& obj, const std::string& field, std::string_view key, bool required = true);
    const json* Nested(const json& obj, const std::string& field, std::string_view key, bool required = true);
    // An enumeration by name; `what` names the kind in the message ("unknown shape \"FOO\"").
    template <class E, size_t N>
    bool Enum(const json& obj, const std::string& field, std::string_view key, E& out,
              const std::pair<const char*, E> (&names)[N], const char* what, bool required = true) {
        std::string name;
        const std::string path = Member(field, key);
        const json* v = Find(obj, field, key, required);
        if (!v) return !required;
        if (!StringValue(*v, path, name)) return false;
        for (const auto& [n, e] : names)
            if (name == n) {
                out = e;
                return true;
            }
        Error(path, std::string("unknown ") + what + " \"" + name + "\"");
        return false;
    }

    // Values themselves (array elements).
    bool BoolValue(const json& v, const std::string& path, bool& out);
    bool IntValue(const json& v, const std::string& path, int32_t& out);
    bool Int64Value(const json& v, const std::string& path, int64_t& out);
    bool FloatValue(const json& v, const std::string& path, float& out);
    bool NumberValue(const json& v, const std::string& path, double& out, double min, double max);
    bool StringValue(const json& v, const std::string& path, std::string& out, size_t maxLength = 1u << 20);
    bool StringListValue(const json& v, const std::string& path, std::vector<std::string>& out, size_t maxItems);
    bool ColorValue(const json& v, const std::string& path, glm::vec4& out);
    bool VecValue(const json& v, const std::string& path, float* out, size_t n);

    static std::string Member(const std::string& field, std::string_view key) { return JsonInput::MemberPath(field, key); }
    static std::string Element(const std::string& field, size_t index) { return JsonInput::ElementPath(field, index); }
    static const char* TypeName(const json& j);

private:
    std::string source_;
    Sink onError_;
    Sink onWarning_;
    int errors_ = 0;
};
