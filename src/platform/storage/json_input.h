#pragma once
// JSON that comes from outside (stored settings, data-folder files, remote documents): parsed with a
// nesting limit and a size cap, read field by field with type checks, and never throwing.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace JsonInput {
inline constexpr int kMaxDepth = 64;
inline constexpr size_t kDefaultMaxBytes = 1u << 20;

// What stopped a document, for callers that word their own messages.
enum class Problem { None, Missing, CannotOpen, CannotRead, TooLarge, TooDeep, Malformed, RepeatedKey };

struct Limits {
    size_t maxBytes = kDefaultMaxBytes;
    int maxDepth = kMaxDepth;
    // The parser keeps the last of a repeated key; authored files refuse the slip instead.
    bool uniqueKeys = false;
};

struct Result {
    bool ok = false;
    Problem problem = Problem::None;
    nlohmann::json value;
    std::string error;     // names the source and what is wrong
    std::string detail;    // Malformed: the parser's message; RepeatedKey: the key's path ("a.b[2].c")
    // Malformed: where the text stops being JSON, and the last object key before it ("" if none).
    // Messages about documents that hold secrets use these, never error or detail, which quote the text.
    size_t offset = 0;
    int line = 0;
    std::string key;

    // ReadFile: there was no such file (not an error for optional files).
    bool missing() const { return problem == Problem::Missing; }
};

Result Parse(std::string_view text, const std::string& source, const Limits& limits);
Result Parse(std::string_view text, const std::string& source, size_t maxBytes = kDefaultMaxBytes);
Result ReadFile(const std::string& path, const Limits& limits);
Result ReadFile(const std::string& path, size_t maxBytes = kDefaultMaxBytes);
// Deepest nesting of arrays and objects in text (strings skipped); stops counting past limit.
int NestingDepth(std::string_view text, int limit = kMaxDepth + 1);
// Field paths as messages name them: MemberPath("levelDatas[3]", "bots") is "levelDatas[3].bots".
std::string MemberPath(const std::string& path, std::string_view key);
std::string ElementPath(const std::string& path, size_t index);
}  // namespace JsonInput
