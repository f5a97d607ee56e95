#pragma once
// Keeps the dotted texture of the line on its object tiled to the line's width, so dots stay round.
#include "platform/core/object.h"

class LineRenderer;

class DottedLineRenderer : public Behaviour {
public:
    Ref<LineRenderer> lineRenderer;  // the line on this object, found at start

    void Start() override;
    void Update() override;
};
