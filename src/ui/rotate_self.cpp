/*
 * Steps the rotation by game time each frame; Start replaces an all-zero direction.
 */
#include "ui/rotate_self.h"

#include "platform/core/engine.h"

void RotateSelf::Start() {
    if (direction == glm::vec3(0.f)) direction = glm::vec3(0.f, 0.f, -1.f);
}

void RotateSelf::Update() { transform().Rotate(direction * speed * Time::deltaTime); }
