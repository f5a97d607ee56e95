/*
 * Turns JSON text or a file into a Result that holds either the parsed value or the reason it was
 * refused. ReadFile() checks that the file exists and fits the size cap before loading it, then
 * passes the bytes to Parse(). Parse() checks size, NUL bytes and nesting before the nlohmann
 * parser runs, and can watch for repeated keys while it runs. Exceptions from the parser end up as
 * a Malformed result.
 */
#include "platform/storage/json_input.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <system_error>

#include "platform/core/log.h"

namespace JsonInput {

// Scans the characters once without building anything. For {"a":[1,"]"]} it returns 2, since the
// bracket inside the string is skipped. It does not check that opening and closing brackets match;
// that is left to the parser.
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

std::string MemberPath(const std::string& path, std::string_view key) {
    // The empty path is the document's root, so a top-level key gets no leading dot.
    if (path.empty()) return std::string(key);
    return path + "." + std::string(key);
}

std::string ElementPath(const std::string& path, size_t index) { return path + "[" + std::to_string(index) + "]"; }

namespace {
Result Refused(Problem problem, std::string error) {
    Result r;
    r.problem = problem;
    r.error = std::move(error);
    return r;
}

Result TooLarge(const std::string& source, uintmax_t size, size_t maxBytes) {
    return Refused(Problem::TooLarge, source + ": " + std::to_string(size) + " bytes, more than the " +
                                          std::to_string(maxBytes) + " allowed");
}

// Follows the parse as a path of keys and indices, to name the first key an object repeats.
class RepeatedKeyWatch {
public:
    // Keeps one frame for each array or object still open, the innermost last. Returning true
    // tells the parser to keep the value, so watching does not alter the result.
    bool operator()(int /*depth*/, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        switch (event) {
            case Event::object_start: frames_.emplace_back(); break;
            case Event::array_start: frames_.emplace_back().isArray = true; break;
            case Event::key:
                if (!frames_.empty() && parsed.is_string()) {
                    Frame& f = frames_.back();
                    f.key = parsed.get<std::string>();
                    // The insert fails when this object already has the key. Only the first repeat
                    // is recorded, and its path is taken now, while the frames still describe this
                    // position.
                    if (!f.keys.insert(f.key).second && !repeated_) repeated_ = Path();
                }
                break;
            case Event::object_end:
            case Event::array_end:
                if (!frames_.empty()) frames_.pop_back();
                // The container just closed may itself be an element of an array. Its own frame
                // has to be popped first, so that the parent's index is the one that moves.
                ElementDone();
                break;
            case Event::value: ElementDone(); break;
        }
        return true;
    }
    const std::optional<std::string>& repeated() const { return repeated_; }

private:
    struct Frame {
        bool isArray = false;
        size_t index = 0;
        std::string key;
        std::set<std::string> keys;
    };
    std::string Path() const {
        std::string p;
        // Joins the current key or index of each open frame. With key "a" at the root, an array at
        // index 2 and key "b" inside that element, this gives "a[2].b".
        for (const Frame& f : frames_) p = f.isArray ? ElementPath(p, f.index) : MemberPath(p, f.key);
        return p;
    }
    void ElementDone() {
        // Values inside an object leave the index alone, and a value at the root has no frame at
        // all.
        if (!frames_.empty() && frames_.back().isArray) ++frames_.back().index;
    }
    std::vector<Frame> frames_;
    std::optional<std::string> repeated_;
};

int LineAt(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// The last object key that starts before offset ("" if none): a parse error can name where it is
// without quoting the text around it.
std::string KeyBefore(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    std::string key, current;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < offset; ++i) {
        char c = text[i];
        if (inString) {
            // Neither the backslash nor the character after it is copied, so a key written as a\"b
            // comes back as ab.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            else if (current.size() < 128) current += c;
            continue;
        }
        if (c == '"') {
            inString = true;
            current.clear();
        } else if (c == ':') {
            // A string counts as a key only once a colon follows it. In {"a": "b", x the value "b"
            // is collected too, but no colon follows, so the key before x is still "a".
            key = current;
        }
    }
    return key;
}

// "[json.exception.parse_error.101] parse error at ..." without its exception id.
std::string ParserMessage(const std::exception& e) {
    std::string what = e.what();
    // Searching backwards from position 0 tests only the start of the message. A message without
    // the id prefix is returned whole.
    if (auto close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
        what = what.substr(close + 2);
    return what;
}
}  // namespace

Result Parse(std::string_view text, const std::string& source, const Limits& limits) {
    // Comes first so that the scans below run only over text within the cap.
    if (text.size() > limits.maxBytes) return TooLarge(source, text.size(), limits.maxBytes);
    // The parser stops at a NUL as if the text ended there, so whatever follows would pass unseen.
    if (size_t nul = text.find('\0'); nul != std::string_view::npos) {
        Result r = Refused(Problem::Malformed, source + ": not valid JSON (a NUL byte at line " +
                                                   std::to_string(LineAt(text, nul)) + ")");
        r.detail = "NUL byte";
        r.offset = nul;
        r.line = LineAt(text, nul);
        return r;
    }
    // The scan may stop one level past the limit, which is enough to refuse. With maxDepth 64, a
    // 65th open bracket returns 65 and is refused, while 64 passes.
    if (NestingDepth(text, limits.maxDepth + 1) > limits.maxDepth)
        return Refused(Problem::TooDeep,
                       source + ": nested deeper than " + std::to_string(limits.maxDepth) + " levels");
    Result r;
    try {
        if (limits.uniqueKeys) {
            // The parser keeps its own copy of the callback, so the watch is reached by reference.
            RepeatedKeyWatch watch;
            r.value = nlohmann::json::parse(
                text.begin(), text.end(),
                [&watch](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
                    return watch(depth, event, parsed);
                },
                /*allow_exceptions=*/true);
            if (watch.repeated()) {
                // Assigning a fresh Result also drops the value parsed so far, and ok stays false.
                r = Refused(Problem::RepeatedKey, source + ": " + *watch.repeated() + ": key given more than once");
                r.detail = *watch.repeated();
                return r;
            }
        } else {
            r.value = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/true);
        }
        r.ok = true;
    } catch (const nlohmann::json::parse_error& e) {
        // The parser counts bytes from 1 and uses 0 when it has no position, so byte 5 becomes
        // offset 4. At the end of input it reports one past the size, which becomes text.size().
        size_t at = e.byte > 0 ? std::min<size_t>(e.byte - 1, text.size()) : 0;
        r = Refused(Problem::Malformed, source + ": not valid JSON (" + e.what() + ")");
        r.detail = ParserMessage(e);
        r.offset = at;
        r.line = LineAt(text, at);
        r.key = KeyBefore(text, at);
    } catch (const std::exception& e) {
        // Other exceptions carry no position, so offset, line and key keep their defaults.
        r = Refused(Problem::Malformed, source + ": not valid JSON (" + e.what() + ")");
        r.detail = ParserMessage(e);
    }
    return r;
}

Result Parse(std::string_view text, const std::string& source, size_t maxBytes) {
    return Parse(text, source, Limits{maxBytes});
}

Result ReadFile(const std::string& path, const Limits& limits) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return Refused(Problem::Missing, path + ": no such file");
    auto size = std::filesystem::file_size(path, ec);
    if (ec) return Refused(Problem::CannotRead, path + ": cannot read (" + ec.message() + ")");
    // Tested before the buffer below is allocated, so an oversized file costs no memory.
    if (size > limits.maxBytes) return TooLarge(path, size, limits.maxBytes);
    std::ifstream in(path, std::ios::binary);
    if (!in) return Refused(Problem::CannotOpen, path + ": cannot open");
    std::string text(static_cast<size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    if (in.bad()) return Refused(Problem::CannotRead, path + ": cannot read");
    // If the file shrank after it was measured, the buffer still ends in NULs, which Parse() would
    // refuse. Cutting it to the bytes actually read removes them.
    text.resize(static_cast<size_t>(in.gcount()));
    return Parse(text, path, limits);
}

Result ReadFile(const std::string& path, size_t maxBytes) { return ReadFile(path, Limits{maxBytes}); }

}  // namespace JsonInput
