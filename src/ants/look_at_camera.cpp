/*
 * Points the object's forward axis along the camera-to-object line; without a main camera, or at
 * zero distance, the last rotation stays.
 */
#include "ants/look_at_camera.h"

#include "platform/ui/camera.h"

void LookAtCamera::Update() {
    Camera* cam = Camera::main();
    if (!cam) return;
    glm::vec3 away = transform().position() - cam->transform().position();
    if (glm::length(away) < 1e-5f) return;
    transform().SetRotation(Quat::LookRotation(away));
}
