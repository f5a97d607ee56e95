#pragma once
// A finger that shows how to steer: its object (a UI element) presses down, drags round a figure of
// eight about where it was placed, and lifts, over and over, on unscaled time so that it moves even
// while the game waits. Its position offset and press scale are a pure function of the time since it
// started, so any frame can be checked.
#include <glm/glm.hpp>

#include "platform/core/object.h"

class DragHint : public Behaviour {
public:
    glm::vec2 reach{60.f, 30.f};  // half the figure's width and height, in the parent's units
    float period = 2.4f;           // seconds of one loop, press to lift
    float pressedScale = 0.82f;    // the finger's size while it presses

    struct Pose {
        glm::vec2 offset;
        float scale;
    };
    // Where the finger is `t` seconds into its loop.
    Pose At(float t) const;

    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    glm::vec2 origin_{0.f};
    float startedAt_ = 0.f;
    bool placed_ = false;
};
