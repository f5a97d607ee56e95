/*
 * Splits marked-up text into runs of constant style. ParseRichText scans once, gathering
 * characters in cur and emitting them as a run whenever a tag takes effect, while a stack
 * remembers the style from before each open tag. Tags that are unknown or carry a bad value stay
 * in the text as ordinary characters. RichTextCache keeps the latest parse, and StripRichText
 * joins the run texts to drop the markup.
 */
#include "platform/ui/rich_text.h"

#include <charconv>
#include <cstring>

namespace {
struct NamedColor {
    const char* name;
    Color color;
};
constexpr NamedColor kNamed[] = {
    {"white", {1, 1, 1, 1}},        {"black", {0, 0, 0, 1}},           {"red", {1, 0, 0, 1}},
    {"green", {0, 0.5f, 0, 1}},     {"blue", {0, 0, 1, 1}},            {"yellow", {1, 0.92f, 0.016f, 1}},
    {"orange", {1, 0.647f, 0, 1}},  {"grey", {0.5f, 0.5f, 0.5f, 1}},   {"gray", {0.5f, 0.5f, 0.5f, 1}},
    {"cyan", {0, 1, 1, 1}},         {"magenta", {1, 0, 1, 1}},         {"lime", {0, 1, 0, 1}},
};

bool ParseColorValue(std::string_view v, Color& out) {
    // Removes one matching pair of quotes; the length check keeps a lone quote from counting as
    // both ends.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    if (!v.empty() && v.front() == '#') return ParseHexColor(v, out);
    for (auto& n : kNamed)
        if (v == n.name) { out = n.color; return true; }
    return false;
}

bool ParseSizeValue(std::string_view v, float& out) {
    if (v.size() > 2 && v.substr(v.size() - 2) == "px") v.remove_suffix(2);
    float f = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), f);
    // The whole value must be a number, so 24px passes as 24 but 24em fails. Writing the test as
    // !(f > 0) rejects NaN along with zero and negatives.
    if (ec != std::errc() || p != v.data() + v.size() || !(f > 0) || f > 10000) return false;
    out = f;
    return true;
}

// Style in force at one point of the text. Bold and italic are depths, so nested tags of the same
// kind close one at a time; colored records that a colour tag applies, even if it names the base
// colour.
struct State {
    Color color;
    float size;
    int bold;
    int italic;
    bool colored;
};
enum class Kind { Color, Size, Bold, Italic };
}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text, Color baseColor, float baseSize, bool baseBold) {
    std::vector<TextRun> runs;
    std::vector<std::pair<Kind, State>> stack;  // state to restore when the tag closes
    State st{baseColor, baseSize, baseBold ? 1 : 0, 0, false};
    std::string cur;
    // Has to run before st changes, since the gathered text takes its style from st. Empty text
    // adds no run, so adjacent tags leave no blank ones.
    auto flush = [&] {
        if (cur.empty()) return;
        runs.push_back({std::move(cur), st.color, st.size, st.bold > 0, st.italic > 0, st.colored});
        cur.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            size_t close = text.find('>', i + 1);
            if (close != std::string_view::npos) {
                std::string_view tag = text.substr(i + 1, close - i - 1);
                bool handled = false;
                // Changes go to a copy that replaces st only if the tag is handled, so a rejected
                // tag leaves the style alone.
                State next = st;
                if (tag.rfind("color=", 0) == 0) {
                    Color c;
                    if (ParseColorValue(tag.substr(6), c)) {
                        flush();
                        stack.push_back({Kind::Color, st});
                        // The tag's alpha is scaled by the base alpha, so faded text stays faded:
                        // an opaque tag colour over base alpha 0.5 gives 0.5. Nested colour tags
                        // do not compound, as the base is used each time.
                        next.color = Color(c.r, c.g, c.b, c.a * baseColor.a);
                        next.colored = true;
                        handled = true;
                    }
                } else if (tag.rfind("size=", 0) == 0) {
                    float s;
                    if (ParseSizeValue(tag.substr(5), s)) {
                        flush();
                        stack.push_back({Kind::Size, st});
                        next.size = s;
                        handled = true;
                    }
                } else if (tag == "b" || tag == "i") {
                    flush();
                    stack.push_back({tag == "b" ? Kind::Bold : Kind::Italic, st});
                    (tag == "b" ? next.bold : next.italic)++;
                    handled = true;
                } else if (tag == "/color" || tag == "/size" || tag == "/b" || tag == "/i") {
                    Kind k = tag == "/color" ? Kind::Color : tag == "/size" ? Kind::Size : tag == "/b" ? Kind::Bold : Kind::Italic;
                    // Close the innermost open tag of that kind; a stray closing tag stays visible.
                    for (size_t s = stack.size(); s-- > 0;) {
                        if (stack[s].first != k) continue;
                        flush();
                        // Only the closed property goes back. If a size tag opens inside a colour
                        // tag and the colour closes first, the text after it keeps the new size.
                        State restored = stack[s].second;
                        // Tags opened inside keep their own effect on other properties.
                        switch (k) {
                            case Kind::Color:
                                next.color = restored.color;
                                next.colored = restored.colored;
                                break;
                            case Kind::Size: next.size = restored.size; break;
                            case Kind::Bold: next.bold = restored.bold; break;
                            case Kind::Italic: next.italic = restored.italic; break;
                        }
                        // Erased from wherever it sits, so tags opened later remain on the stack
                        // and can still be closed.
                        stack.erase(stack.begin() + static_cast<long>(s));
                        handled = true;
                        break;
                    }
                }
                if (handled) {
                    st = next;
                    i = close + 1;
                    continue;
                }
            }
        }
        // Only one character is consumed here, even when a closing bracket was found, so a stray
        // less-than sign does not hide a real tag after it.
        cur.push_back(text[i]);
        ++i;
    }
    // Text after the last tag is still pending, and tags left open simply last to the end.
    flush();
    return runs;
}

const std::vector<TextRun>& RichTextCache::Runs(std::string_view text) {
    // The parse count tells a first call from a repeat, since source_ starts out equal to an empty
    // text.
    if (parses_ > 0 && text == source_) return runs_;
    source_.assign(text);
    // Size tags accept only values above 0, so -1 marks a run whose size no tag has set.
    runs_ = ParseRichText(text, Colors::white, -1, false);
    ++parses_;
    return runs_;
}

// The style arguments do not affect the result. Unrecognised tags remain, just as they do in the
// parsed runs.
std::string StripRichText(std::string_view text) {
    std::string out;
    for (auto& r : ParseRichText(text, Colors::white, 1, false)) out += r.text;
    return out;
}
