#pragma once
// Walks a leader to a target over the navigation mesh and reports arrival once. The ant's transform
// follows the agent's planned position through smoothing; the agent never moves it directly.

#include <glm/glm.hpp>

#include "ants/nav_target_type.h"
#include "platform/core/inline_function.h"
#include "platform/core/object.h"

class Animator;
class NavMeshAgent;
class Rigidbody;

class NavHelper : public Behaviour {
public:
    // Kept in place: setting a walk every step allocates nothing.
    using ArrivalCallback = InlineFunction<void(), 128>;

    Ref<NavMeshAgent> navMeshAgent;
    Ref<Transform> target;                 // none when idle
    ArrivalCallback onComplete;            // run once on arrival
    glm::vec3 velocity{0.f};
    float distanceStop = 1.f;              // at a sugar cube
    float distanceStopNest = 2.f;          // at anything else
    Ref<Rigidbody> _rigidbody;
    float currentDistanceStop = 1.f;
    NavTargetType currentTargetType = NavTargetType::NONE;
    Ref<Animator> anim;

    static constexpr float kSmoothTime = 0.1f;
    static constexpr float kTurnRate = 5.f;

    void Start() override;
    void FixedUpdate() override;

    // Starts or redirects a walk; a callback still pending is dropped without running.
    void SetTarget(Transform* t, NavTargetType targetType, ArrivalCallback callback = {});
    // Ends the walk without arrival; a pending callback stays stored but does not run.
    void Stop();
    void StopAnim();
    void FaceTarget();
    void SetSpeed(float speed);
    void SetAnimator(Animator* animator);
};
