#pragma once
// Immediate-mode drawing from OnGUI: rectangles in GUI pixels (origin top-left, y down), recorded
// for this frame and drawn over the retained UI. Headless runs record the same commands.
//   void OnGUI() override { GUI::DrawTexture({x, y, w, h}, bloodBlack); }
#include <string>

#include "platform/ui/ui_text.h"
#include "platform/ui/ui_types.h"

// A flat-coloured texture, named for the log and the tests.
struct Texture2D {
    std::string name;
    Color color = Colors::white;
};

struct GuiCommand {
    enum class Kind { Texture, Label };
    Kind kind = Kind::Texture;
    Rect rect;  // GUI pixels, top-left origin
    Color color = Colors::white;
    std::string name;  // texture name or label text
    float fontSize = 0;  // pixels
    TextAnchor alignment = TextAnchor::UpperLeft;
};

namespace GUI {
void DrawTexture(const Rect& guiRect, const Texture2D& texture);
void DrawTexture(const Rect& guiRect, Color color);
void Label(const Rect& guiRect, const std::string& text, float fontSizePixels, Color color = Colors::white,
           TextAnchor alignment = TextAnchor::UpperLeft);
}  // namespace GUI
