#pragma once
// Reads one content file: parses it as outside input (size cap, depth limit, no repeated keys), and
// reads fields by type, reporting each problem with the file and the field's path. Never throws.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "content/content_error.h"

inline constexpr size_t kMaxContentFileBytes = 1u << 20;

class JsonReader {
public:
    using json = nlohmann::json;

    JsonReader(std::string file, LoadResult& result) : file_(std::move(file)), result_(result) {}

    // The file's JSON, or nothing after reporting why (missing, too big, too deep, malformed,
    // a key given twice).
    std::optional<json> ParseFile();

    const std::string& file() const { return file_; }
    void Error(const std::string& field, std::string message);
    void Warning(const std::string& field, std::string message);

    // j must be an object whose keys are all in allowed; "comment" (a string) is always allowed.
    bool Object(const json& j, const std::string& field, std::initializer_list<std::string_view> allowed);
    // obj[key], or null after reporting it missing when required. A JSON null counts as absent.
    const json* Find(const json& obj, const std::string& field, std::string_view key, bool required = true);

    // Readers of obj[key]: false after a reported problem. An absent optional key keeps out as it
    // was and returns true.
    bool Int(const json& obj, const std::string& field, std::string_view key, int32_t& out, bool required = true);
    bool Float(const json& obj, const std::string& field, std::string_view key, float& out, bool required = true);
    bool String(const json& obj, const std::string& field, std::string_view key, std::string& out,
                bool required = true);
    bool Color(const json& obj, const std::string& field, std::string_view key, glm::vec4& out,
               bool required = true);
    bool Vec2(const json& obj, const std::string& field, std::string_view key, glm::vec2& out, bool required = true);
    bool Vec3(const json& obj, const std::string& field, std::string_view key, glm::vec3& out, bool required = true);
    // obj[key] as an array, or null after a reported problem (or when absent and optional).
    const json* Array(const json& obj, const std::string& field, std::string_view key, bool required = true);
    // An enumeration by name; `what` names the kind in the message ("unknown bot type \"FOO\"").
    template <class E, size_t N>
    bool Enum(const json& obj, const std::string& field, std::string_view key, E& out,
              const std::pair<const char*, E> (&names)[N], const char* what, bool required = true) {
        std::string name;
        const std::string path = Member(field, key);
        const json* v = Find(obj, field, key, required);
        if (!v) return !required;
        if (!StringValue(*v, path, name)) return false;
        for (const auto& [n, v] : names)
            if (name == n) {
                out = v;
                return true;
            }
        Error(path, std::string("unknown ") + what + " \"" + name + "\"");
        return false;
    }

    // Values themselves (array elements).
    bool IntValue(const json& v, const std::string& path, int32_t& out);
    bool FloatValue(const json& v, const std::string& path, float& out);
    bool StringValue(const json& v, const std::string& path, std::string& out);
    bool ColorValue(const json& v, const std::string& path, glm::vec4& out);
    bool VecValue(const json& v, const std::string& path, float* out, size_t n);

    static std::string Member(const std::string& field, std::string_view key);
    static std::string Element(const std::string& field, size_t index);
    static const char* TypeName(const json& j);

private:
    std::string file_;
    LoadResult& result_;
};
