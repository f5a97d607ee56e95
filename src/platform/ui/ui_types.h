#pragma once
// Basic value types of the UI and world visuals: colours, rectangles, the screen.
#include <glm/glm.hpp>

#include <string_view>

using Color = glm::vec4;  // linear 0..1 RGBA

namespace Colors {
inline constexpr Color white{1, 1, 1, 1};
inline constexpr Color black{0, 0, 0, 1};
inline constexpr Color clear{0, 0, 0, 0};
}  // namespace Colors

// "#RRGGBB" or "#RRGGBBAA" (the '#' may be left out); false and out untouched on anything else.
bool ParseHexColor(std::string_view hex, Color& out);
Color HexColor(std::string_view hex, Color fallback = Colors::white);

// Axis-aligned rectangle; x/y is its minimum corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    glm::vec2 min() const { return {x, y}; }
    glm::vec2 size() const { return {width, height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(glm::vec2 p) const {
        // Negative sizes (a flipped scale) still contain what lies between their edges.
        float x0 = width < 0 ? x + width : x, x1 = width < 0 ? x : x + width;
        float y0 = height < 0 ? y + height : y, y1 = height < 0 ? y : y + height;
        return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
    }
};

// The drawable surface in pixels. Screen points have their origin at the bottom-left corner with y up,
// as the camera's WorldToScreenPoint and the pointer use; immediate-mode GUI rectangles are top-left, y down.
struct Screen {
    static inline int width = 540;   // headless default: the portrait window's size
    static inline int height = 960;
    static inline float dpi = 160;
    // The screen's own height in its device pixels where the drawable is rendered at a lower scale
    // (a page's adaptive render scale); 0: the drawable is the screen.
    static inline float deviceHeight = 0;
    static float DeviceHeight() { return deviceHeight > 0 ? deviceHeight : static_cast<float>(height); }
    static glm::vec2 size() { return {static_cast<float>(width), static_cast<float>(height)}; }
};
