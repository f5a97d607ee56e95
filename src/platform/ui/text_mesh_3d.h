#pragma once
// Text placed in the world (labels over objects). It is drawn facing the screen at the
// projected position of its Transform, sized by characterSize world units per line, so turning it
// to the camera (as game code does) changes nothing; texts behind the camera are not drawn.
#include <string>

#include "platform/core/object.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/ui_text.h"

class TextMesh3D : public Component {
public:
    TextMesh3D();

    std::string text;
    Color color = Colors::white;
    float characterSize = 0.5f;  // world units of one line's height, times the Transform's scale
    float fontSize = 10;         // the size that <size=N> tags are relative to
    bool bold = true;
    bool richText = true;
    TextAnchor anchor = TextAnchor::MiddleCenter;
    bool outline = true;
    Color outlineColor{0, 0, 0, 0.8f};
    bool enabled = true;
    // A shape drawn left of the text, by the names UIImage sprites take ("circle", "square", "triangle",
    // "triangle_down", "diamond", "pentagon", "hexagon", "star", "cross", "plus", "ring"); empty: none.
    std::string badge;
    Color badgeColor = Colors::white;
    Color badgeBackground{1, 1, 1, 0.9f};

    template <class... A> void Format(fmt::format_string<A...> f, A&&... a) {
        text = fmt::format(f, std::forward<A>(a)...);
    }
    std::string plainText() const { return richText ? StripRichText(text) : text; }
    // The parsed tags of `text`, kept until the text changes; the painter reads it every frame.
    RichTextCache& parsedText() const { return parsedText_; }

private:
    mutable RichTextCache parsedText_;
};
