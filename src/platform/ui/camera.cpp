/*
 * Picks the main camera and converts points between world space, the 0..1 viewport and screen
 * pixels. World to screen goes through the view and projection matrices, while the way back is
 * computed directly from the field of view and the Transform. Both directions use z as depth along
 * the camera's forward axis, so a converted point can be turned back.
 */
#include "platform/ui/camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/ui/visual_system.h"

Camera::Camera() { VisualSystem::Get().Register(*this); }

// The first active camera tagged MainCamera wins; failing that, the first active one, or null if
// there is none.
Camera* Camera::main() {
    Camera* any = nullptr;
    for (auto& ref : VisualSystem::Get().cameras()) {
        Camera* c = ref.get();
        if (!c->enabled || !c->gameObject().activeInHierarchy()) continue;
        if (c->gameObject().CompareTag("MainCamera")) return c;
        if (!any) any = c;
    }
    return any;
}

float Camera::aspect() const {
    return Screen::height > 0 ? static_cast<float>(Screen::width) / static_cast<float>(Screen::height) : 1.f;
}

glm::mat4 Camera::viewMatrix() const {
    glm::mat4 pose = glm::translate(glm::mat4(1), transform().position()) * glm::mat4_cast(transform().rotation());
    // The engine's +Z forward becomes GL's -Z.
    return glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * glm::inverse(pose);
}

glm::mat4 Camera::projectionMatrix() const {
    float fov = glm::clamp(fieldOfView, 0.01f, 179.f);
    return glm::perspective(glm::radians(fov), aspect(), nearClipPlane, farClipPlane);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    glm::vec4 view = viewMatrix() * glm::vec4(world, 1);
    glm::vec4 clip = projectionMatrix() * view;
    // Positive in front of the camera. Points behind it still get an x and y, mirrored, so check z
    // first.
    float viewDepth = -view.z;
    if (std::abs(clip.w) < 1e-6f) return {0.5f, 0.5f, viewDepth};
    glm::vec3 ndc = glm::vec3(clip) / clip.w;
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, viewDepth};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    glm::vec3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(Screen::width), v.y * static_cast<float>(Screen::height), v.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    float w = Screen::width > 0 ? static_cast<float>(Screen::width) : 1.f;
    float h = Screen::height > 0 ? static_cast<float>(Screen::height) : 1.f;
    glm::vec2 ndc{screen.x / w * 2 - 1, screen.y / h * 2 - 1};
    float t = std::tan(glm::radians(glm::clamp(fieldOfView, 0.01f, 179.f)) * 0.5f);
    float d = screen.z;
    // At 800x600 with a 90 degree field of view, pixel (800, 300) at depth 10 gives x = 10 * 1 *
    // 1.333 = 13.33 and y = 0.
    glm::vec3 local{ndc.x * d * t * aspect(), ndc.y * d * t, d};  // engine camera space: +Z forward
    return transform().position() + transform().rotation() * local;
}

Ray Camera::ScreenPointToRay(glm::vec2 screen) const {
    glm::vec3 nearP = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
    glm::vec3 farP = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane + 1});
    return {nearP, glm::normalize(farP - nearP)};
}
