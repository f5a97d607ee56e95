#pragma once
// Stacks its children top to bottom in sibling order (the scoreboard's rows), after every frame.
#include "platform/core/object.h"

class StackLayout : public Behaviour {
public:
    float spacing = 0;  // reference units between two children

    void LateUpdate() override;
};
