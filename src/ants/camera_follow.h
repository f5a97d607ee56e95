#pragma once
// The match's opening camera flight over the map, then a fixed offset behind the player's leader,
// held back near the map's edges once it is given the map: where the offset would show more than
// `edgeAllowance` of land past the edge, the camera stops short, as far as the leader stays within its
// part of the screen.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/object.h"

class Camera;
class Rigidbody;
class UIRect;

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

    float edgeAllowance = 1.5f;              // world units of land past the map's edge the view may show
    glm::vec4 leaderFrame{0.2f, 0.8f, 0.12f, 0.55f};  // viewport x from, to, y from, to the leader keeps to
    Ref<GameObject> map;                     // the map, whose collider bounds the view; none: the plain offset
    Ref<UIRect> keepClearOf;                 // a HUD panel the leader stays out from under while framed
    float keepClearMargin = 0.07f;           // around that panel, as a share of the screen's height

    static constexpr float kFlightSeconds = 2.f;
    static constexpr float kSettleSeconds = 0.5f;

    struct View {
        glm::quat rotation{1, 0, 0, 0};
        float fieldOfView = 60.f;  // vertical, degrees
        float aspect = 1.f;
        float groundY = 0.f;
    };
    // Where the camera goes to look at `target` from `wanted` (target plus offset), held back so the
    // view's ground shows at most `allowance` past the rectangle mapMin..mapMax (x, z), as far as the
    // target stays within `frame` of the viewport and out of `keepOut` (viewport x from, to, y from, to;
    // an empty box keeps nothing out). A view wider than the map is centred on it.
    static glm::vec3 Framed(glm::vec3 wanted, glm::vec3 target, const View& view, glm::vec2 mapMin, glm::vec2 mapMax,
                            float allowance, glm::vec4 frame, glm::vec4 keepOut = glm::vec4(0.f));

    void Awake() override;
    void LateUpdate() override;

    // Game scene: fly in, settle behind the target, then announce "MoveCamComplete".
    void SetTarget(GameObject& t);
    // Tutorial: follow at once, no flight and no announcement.
    void SetTargetTutorial(GameObject& t);

private:
    void Settle();
    glm::vec3 TargetPosition() const;
    // Target plus offset, framed within the map where the map is known.
    glm::vec3 FollowPosition() const;
};
