#pragma once
// Values of the match scene: the map's size per level and the camera's opening flight.
#include <vector>

#include <glm/glm.hpp>

struct CameraFollowValues {
    glm::vec3 initialRotation{60.f, 0.f, 0.f};  // Euler degrees during the flight
    float initialFieldOfView = 60.f;
    glm::vec3 startPositionMoveCam{0.f, 42.f, -26.f};
    glm::vec3 endPositionMoveCam{0.f, 28.f, -16.f};
    glm::vec3 startPosition{0.f, 12.f, -8.f};   // follow offset from the player's leader
    glm::vec3 startRotation{56.f, 0.f, 0.f};    // Euler degrees while following
    float startSize = 50.f;                      // field of view while following
};

struct SceneValues {
    glm::vec2 groundSize{24.f, 24.f};  // width and depth of the ground at scale 1
    std::vector<glm::vec2> mapScale{{1.f, 1.f}, {1.25f, 1.25f}, {1.5f, 1.5f}};  // levels 1-3, 4-6, 7 on
    float sugarRegenTime = 3.f;
    CameraFollowValues cameraFollow;

};
