#pragma once
// Stacks its children top to bottom in sibling order (the scoreboard's rows, the result's rows), after
// every frame. Inactive children take no room. Children hang from the top of this element; a child's
// pivot may sit anywhere in it (rows that scale in about their centre).
#include "platform/core/object.h"

class UIRect;

class StackLayout : public Behaviour {
public:
    float spacing = 0;  // reference units between two children
    Ref<UIRect> fitTarget;  // grows or shrinks to the stack's height plus fitPadding (a panel behind it)
    float fitPadding = 0;

    void LateUpdate() override;
};
