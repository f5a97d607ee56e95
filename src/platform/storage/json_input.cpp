#include "platform/storage/json_input.h"

#include <cmath>
#include <fstream>
#include <system_error>
#include <filesystem>

#include "platform/core/log.h"

namespace JsonInput {

int NestingDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
            if (deepest >= limit) return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

Result Parse(std::string_view text, const std::string& source, size_t maxBytes) {
    Result r;
    if (text.size() > maxBytes) {
        r.error = source + ": " + std::to_string(text.size()) + " bytes, more than the " + std::to_string(maxBytes) +
                  " allowed";
        return r;
    }
    if (NestingDepth(text) > kMaxDepth) {
        r.error = source + ": nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return r;
    }
    try {
        r.value = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/true);
        r.ok = true;
    } catch (const std::exception& e) {
        r.value = nullptr;
        r.error = source + ": not valid JSON (" + e.what() + ")";
    }
    return r;
}

Result ReadFile(const std::string& path, size_t maxBytes) {
    Result r;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        r.missing = true;
        r.error = path + ": no such file";
        return r;
    }
    auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        r.error = path + ": cannot read (" + ec.message() + ")";
        return r;
    }
    if (size > maxBytes) {
        r.error = path + ": " + std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) + " allowed";
        return r;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        r.error = path + ": cannot open";
        return r;
    }
    std::string text(static_cast<size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    text.resize(static_cast<size_t>(in.gcount()));
    return Parse(text, path, maxBytes);
}

}  // namespace JsonInput

JsonFields::JsonFields(const nlohmann::json& object, std::string source, std::string tag)
    : object_(object), source_(std::move(source)), tag_(std::move(tag)) {}

const nlohmann::json* JsonFields::Find(const std::string& key) const {
    if (!object_.is_object()) return nullptr;
    auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
}

bool JsonFields::Has(const std::string& key) const { return Find(key) != nullptr; }

void JsonFields::Fail(const std::string& key, const std::string& what) {
    ++errors_;
    Log::Error("{}{}: field \"{}\" {}; using the default", tag_, source_, key, what);
}

bool JsonFields::Bool(const std::string& key, bool& out) {
    auto* v = Find(key);
    if (!v) return false;
    if (!v->is_boolean()) {
        Fail(key, "must be true or false");
        return false;
    }
    out = v->get<bool>();
    return true;
}

bool JsonFields::Int64(const std::string& key, int64_t& out) {
    auto* v = Find(key);
    if (!v) return false;
    if (v->is_number_integer()) {
        if (v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
            Fail(key, "is out of range");
            return false;
        }
        out = v->get<int64_t>();
        return true;
    }
    Fail(key, "must be a whole number");
    return false;
}

bool JsonFields::Int(const std::string& key, int& out, int min, int max) {
    int64_t wide = 0;
    if (!Has(key)) return false;
    if (!Int64(key, wide)) return false;
    if (wide < min || wide > max) {
        Fail(key, "must be between " + std::to_string(min) + " and " + std::to_string(max));
        return false;
    }
    out = static_cast<int>(wide);
    return true;
}

bool JsonFields::Number(const std::string& key, double& out, double min, double max) {
    auto* v = Find(key);
    if (!v) return false;
    if (!v->is_number()) {
        Fail(key, "must be a number");
        return false;
    }
    double d = v->get<double>();
    if (!std::isfinite(d) || d < min || d > max) {
        Fail(key, "is out of range");
        return false;
    }
    out = d;
    return true;
}

bool JsonFields::Number(const std::string& key, float& out, float min, float max) {
    double d = 0;
    if (!Number(key, d, min, max)) return false;
    out = static_cast<float>(d);
    return true;
}

bool JsonFields::String(const std::string& key, std::string& out, size_t maxLength) {
    auto* v = Find(key);
    if (!v) return false;
    if (!v->is_string()) {
        Fail(key, "must be a string");
        return false;
    }
    const auto& s = v->get_ref<const std::string&>();
    if (s.size() > maxLength) {
        Fail(key, "is longer than " + std::to_string(maxLength) + " characters");
        return false;
    }
    out = s;
    return true;
}

bool JsonFields::StringList(const std::string& key, std::vector<std::string>& out, size_t maxItems) {
    auto* v = Find(key);
    if (!v) return false;
    if (!v->is_array() || v->size() > maxItems) {
        Fail(key, "must be a list of at most " + std::to_string(maxItems) + " strings");
        return false;
    }
    std::vector<std::string> items;
    for (auto& e : *v) {
        if (!e.is_string()) {
            Fail(key, "must hold only strings");
            return false;
        }
        items.push_back(e.get<std::string>());
    }
    out = std::move(items);
    return true;
}

const nlohmann::json* JsonFields::Object(const std::string& key) {
    auto* v = Find(key);
    if (!v) return nullptr;
    if (!v->is_object()) {
        Fail(key, "must be an object");
        return nullptr;
    }
    return v;
}
