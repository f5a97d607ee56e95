#pragma once
// The match's opening camera flight over the map, then a fixed offset behind the player's leader.
#include <glm/glm.hpp>

#include "platform/core/object.h"

class Camera;
class Rigidbody;

class CameraFollow : public Behaviour {
public:
    glm::vec3 startPositionMoveCam{0.f};
    glm::vec3 endPositionMoveCam{0.f};
    glm::vec3 startPosition{0.f};   // follow offset from the leader
    glm::vec3 startRotation{0.f};   // Euler degrees while following
    Ref<GameObject> target;
    glm::vec3 offset{0.f};
    float startSize = 60.f;         // field of view while following
    Ref<Camera> _camera;
    bool started = false;
    Ref<Rigidbody> _rb;

    static constexpr float kFlightSeconds = 2.f;
    static constexpr float kSettleSeconds = 0.5f;

    void Awake() override;
    void LateUpdate() override;

    // Game scene: fly in, settle behind the target, then announce "MoveCamComplete".
    void SetTarget(GameObject& t);
    // Tutorial: follow at once, no flight and no announcement.
    void SetTargetTutorial(GameObject& t);

private:
    void Settle();
    glm::vec3 TargetPosition() const;
};
