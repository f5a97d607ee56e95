#pragma once
// Parsing JSON that comes from outside (stored settings, files, remote documents): a size cap, a depth
// limit, and no exception escaping.
#include <nlohmann/json.hpp>

#include <string>

struct JsonLimits {
    size_t maxBytes = 1 << 20;
    int maxDepth = 64;
};

// True with `out` set, or false with a readable `error`.
bool ParseJsonSafe(const std::string& text, nlohmann::json& out, std::string& error, JsonLimits limits = {});
bool ParseJsonSafe(const std::string& text, nlohmann::ordered_json& out, std::string& error, JsonLimits limits = {});
