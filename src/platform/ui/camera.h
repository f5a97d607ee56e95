#pragma once
// A perspective camera looking along its Transform's +Z with +Y up.
//   Camera* cam = Camera::main();  glm::vec3 s = cam->WorldToScreenPoint(p);  // s.z: depth in world units
// Screen points are pixels of Screen, origin bottom-left, y up.
#include <glm/glm.hpp>

#include "platform/core/object.h"
#include "platform/ui/ui_types.h"

struct Ray {
    glm::vec3 origin{0};
    glm::vec3 direction{0, 0, 1};  // unit length
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
public:
    Camera();

    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor{0.55f, 0.75f, 0.45f, 1};
    bool enabled = true;
    int depth = 0;

    // The enabled camera on an active object tagged "MainCamera" (the first created), else any enabled
    // active camera; null when there is none.
    static Camera* main();

    float aspect() const;
    glm::mat4 viewMatrix() const;        // world to a right-handed view space (looks down -Z)
    glm::mat4 projectionMatrix() const;  // OpenGL clip space
    glm::mat4 viewProjection() const { return projectionMatrix() * viewMatrix(); }

    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;  // x, y in 0..1 on screen
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    // A screen point with z = distance in front of the camera, back to the world.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    Ray ScreenPointToRay(glm::vec2 screen) const;
};
