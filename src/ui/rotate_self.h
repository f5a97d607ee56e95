#pragma once
// Spins its object in its own frame at `speed` degrees per second, weighted per axis by `direction`.
#include <glm/glm.hpp>

#include "platform/core/object.h"

class RotateSelf : public Behaviour {
public:
    glm::vec3 direction{0.f, 0.f, -1.f};
    float speed = 50.f;  // degrees per second of game time

    void Start() override;
    void Update() override;
};
