#pragma once
// Paints the retained UI, the immediate-mode GUI, world texts and the on-screen joystick into Dear
// ImGui draw lists (GUI pixels: origin top-left, y down). Fonts are DejaVu at a few sizes, scaled.
#include <imgui.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/camera.h"
#include "platform/ui/gui.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/ui_system.h"

struct FontFiles;

class FontSet {
public:
    // Adds the regular and bold faces at their base sizes, each with the fallback face's marks merged in
    // (their plain twins stand in without one); false when a font file cannot be read.
    bool Load(ImFontAtlas& atlas, std::string* error);
    bool Load(ImFontAtlas& atlas, const FontFiles& files, std::string* error);
    ImFont* Pick(float pixels, bool bold) const;
    ImFont* regular() const { return regular_[1]; }

private:
    static constexpr int kSizes = 3;
    ImFont* regular_[kSizes] = {};
    ImFont* bold_[kSizes] = {};
    float sizes_[kSizes] = {20, 40, 72};
};

struct TextStyle {
    Color color = Colors::white;
    float size = 16;        // pixels (tags' sizes are multiplied by tagScale)
    float tagScale = 1;     // pixels per unit of a <size=N> tag
    bool bold = false;
    bool richText = true;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = false;
    bool shrinkToFit = false;
    float lineSpacing = 1;
    float outline = 0;      // pixels; 0: none
    Color outlineColor = Colors::black;
};

class UIPainter {
public:
    explicit UIPainter(const FontSet& fonts) : fonts_(fonts) {}

    // `after`, when given, is told of each node right after its own drawing, before its children's: the
    // place for draws of another kind between UI layers (a draw-list callback).
    void PaintUI(ImDrawList& dl, const std::vector<UINode>& nodes, glm::vec2 screen,
                 const std::function<void(ImDrawList&, const UINode&)>& after = nullptr);
    void PaintGui(ImDrawList& dl, const std::vector<GuiCommand>& cmds);
    void PaintWorldTexts(ImDrawList& dl, const Camera& cam, glm::vec2 screen);
    void PaintJoysticks(ImDrawList& dl);
    // A text laid out in a GUI rectangle (x, y top-left); a zero-size rectangle anchors at its point.
    // A label drawn every frame passes its own cache, so its tags are parsed once per change.
    void DrawText(ImDrawList& dl, const Rect& guiRect, std::string_view text, const TextStyle& style,
                  RichTextCache* parsed = nullptr);
    // Width and height of a text as DrawText lays it out without wrapping.
    glm::vec2 MeasureText(std::string_view text, const TextStyle& style);

private:
    struct Span {
        std::string_view text;
        Color color;
        float size;
        bool bold;
    };
    struct Segment {
        const char* begin;
        const char* end;
        ImFont* font;
        float size;
        Color color;
        float width;
    };
    struct Line {
        size_t first = 0, count = 0;  // into segments_
        float width = 0, height = 0;
    };
    void MakeSpans(std::string_view text, const TextStyle& style, RichTextCache* parsed);
    void LayoutLines(float scale, float maxWidth, bool wrap);
    void PaintImage(ImDrawList& dl, const UINode& n, const UIImage& img, glm::vec2 screen);
    // A named shape of radius `rad` about `c`; false for a name it does not know.
    static bool DrawShape(ImDrawList& dl, const std::string& sprite, ImVec2 c, float rad, ImU32 col);

    const FontSet& fonts_;
    RichTextCache scratch_;  // texts without a cache of their own (immediate-mode labels, the overlay)
    std::vector<Span> spans_;
    std::vector<Segment> segments_;
    std::vector<Line> lines_;
};
