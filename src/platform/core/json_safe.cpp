/*
 * Checks the size, then the nesting depth, and only then lets nlohmann parse, turning each failure
 * into false plus a message. Both overloads share one template and so keep the same limits.
 */
#include "platform/core/json_safe.h"

namespace {
// Nesting depth outside strings; stops counting once past the limit.
bool DepthWithin(const std::string& text, int maxDepth, int& reached) {
    int depth = 0;
    bool inString = false, escape = false;
    reached = 0;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so \" does not end the string and
            // brackets inside strings are not counted.
            if (escape) escape = false;
            else if (c == '\\') escape = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            // With maxDepth 2, the third bracket of "[[[" makes depth 3 and stops the scan. Stray
            // closing brackets only lower the count; the parser rejects them.
            if (++depth > maxDepth) {
                reached = depth;
                return false;
            }
            reached = std::max(reached, depth);
        } else if (c == ']' || c == '}') --depth;
    }
    return true;
}

template <class J>
bool Parse(const std::string& text, J& out, std::string& error, JsonLimits limits) {
    if (text.size() > limits.maxBytes) {
        error = "document of " + std::to_string(text.size()) + " bytes exceeds the limit of " +
                std::to_string(limits.maxBytes);
        return false;
    }
    int reached = 0;
    if (!DepthWithin(text, limits.maxDepth, reached)) {
        error = "nesting deeper than " + std::to_string(limits.maxDepth) + " levels";
        return false;
    }
    try {
        // Assigned only once parsing has succeeded, so a failure leaves out unchanged.
        out = J::parse(text);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}
}  // namespace

bool ParseJsonSafe(const std::string& text, nlohmann::json& out, std::string& error, JsonLimits limits) {
    return Parse(text, out, error, limits);
}
bool ParseJsonSafe(const std::string& text, nlohmann::ordered_json& out, std::string& error, JsonLimits limits) {
    return Parse(text, out, error, limits);
}
