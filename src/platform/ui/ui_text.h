#pragma once
// A UI text. Sizes are reference units (kUIFontSize is the HUD's base); rich-text tags allowed.
//   text.Format("Level {0}", level);   text.text = "<color=#E69F00>You</color> win";
#include <spdlog/fmt/fmt.h>

#include <string>

#include "platform/ui/graphic.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/ui_rect.h"

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class UIText : public Graphic {
public:
    UIText() { raycastTarget = false; }  // texts on buttons let the press reach the button

    std::string text;
    float fontSize = kUIFontSize;
    bool bold = false;
    bool richText = true;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = false;          // break lines at the rect's width
    bool shrinkToFit = false;   // scale the whole text down until it fits the rect
    float lineSpacing = 1;
    bool outline = false;
    Color outlineColor = Colors::black;
    float outlineWidth = 3;     // reference units

    void SetText(std::string t) { text = std::move(t); }
    // Numbered placeholders, as every text shown to the player uses ("#{0}", "{0}%").
    template <class... A> void Format(fmt::format_string<A...> f, A&&... a) {
        text = fmt::format(f, std::forward<A>(a)...);
    }
    // A format string from data; a malformed one is shown as it stands rather than thrown.
    template <class... A> void FormatRuntime(const std::string& f, A&&... a) {
        try {
            text = fmt::format(fmt::runtime(f), std::forward<A>(a)...);
        } catch (const fmt::format_error&) {
            text = f;
        }
    }
    // The text as shown, without its tags.
    std::string plainText() const;
    // The parsed tags of `text`, kept until the text changes; the painter reads it every frame.
    RichTextCache& parsedText() const { return parsedText_; }

private:
    mutable RichTextCache parsedText_;
};
