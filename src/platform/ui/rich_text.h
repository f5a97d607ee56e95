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
};

std::vector<TextRun> ParseRichText(std::string_view text, Color baseColor, float baseSize, bool baseBold);
// The text without its tags (what a terminal or a test reads).
std::string StripRichText(std::string_view text);
