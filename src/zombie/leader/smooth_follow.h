#pragma once
// The camera: follows its target at the offset it started with, by critically damped spring smoothing.
#include <glm/glm.hpp>

#include "platform/core/object.h"

class smoothFollow : public Behaviour {
public:
    Ref<Transform> target;
    float smoothTime = 0.3f;
    glm::vec3 velocity{0.f};
    float posTempX = 0, posTempY = 0, posTempZ = 0;

    void Start() override;
    void LateUpdate() override;

    // One step of a critically damped spring toward `to`, with no speed limit.
    static float SmoothDamp(float current, float to, float& speed, float smooth, float dt);
};
