#pragma once
// Rich-text tags of UI and world texts: <color=#RRGGBB[AA]>..</color>, <color=name>, <size=N>..</size>,
// <b>..</b>, <i>..</i>. Tags nest; a malformed or unknown tag is shown as plain text, as typed.
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ui_types.h"

struct TextRun {
    std::string text;  // may hold '\n'
    Color color;
    float size = 0;
    bool bold = false;
    bool italic = false;
    bool colored = false;  // a colour tag set `color`
};

std::vector<TextRun> ParseRichText(std::string_view text, Color baseColor, float baseSize, bool baseBold);

// A label's runs, parsed again only when its text changes (labels are drawn every frame). The base is
// neutral: untagged runs are white with `colored` false, size -1 and not bold; the drawing style fills
// them in, and tagged colours take the style's alpha.
class RichTextCache {
public:
    const std::vector<TextRun>& Runs(std::string_view text);
    int parses() const { return parses_; }

private:
    std::string source_;
    std::vector<TextRun> runs_;
    int parses_ = 0;
};
// The text without its tags (what a terminal or a test reads).
std::string StripRichText(std::string_view text);
