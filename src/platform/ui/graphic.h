#pragma once
// Base of the drawn UI elements (images and texts): colour, enabled flag, pointer-target flag.
#include "platform/core/object.h"
#include "platform/ui/ui_types.h"

class Graphic : public Component {
public:
    Color color = Colors::white;
    bool enabled = true;       // false: not drawn, not hit
    bool raycastTarget = true; // takes the pointer (and blocks whatever lies below)

    float alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
};
