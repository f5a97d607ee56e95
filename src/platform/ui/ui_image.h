#pragma once
// A UI image: a filled shape with a colour, rounded corners, an outline and a fill amount.
// `sprite` names a built-in shape: "" or "rect", "circle", "triangle", "arrow", "star", "check", "cross",
// "ring", "heart"; the renderer draws anything else as a plain rectangle.
#include <string>

#include "platform/ui/graphic.h"

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

class UIImage : public Graphic {
public:
    std::string sprite;
    float cornerRadius = 0;     // reference units; clamped to half the shorter side
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;       // 0..1: left to right, bottom to top, or clockwise from the top
    bool fillReverse = false;   // right to left / top to bottom / counter-clockwise
    float outlineWidth = 0;     // reference units; 0 draws none
    Color outlineColor = Colors::black;
    Color gradientBottom = Colors::clear;  // non-clear: a vertical gradient from `color` at the top

    void SetFillAmount(float f) { fillAmount = f < 0 ? 0 : f > 1 ? 1 : f; }
};
