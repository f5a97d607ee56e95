#pragma once
// The player's steering: keyboard axes plus the on-screen joystick move the leader's rigid body at
// the leader's current speed, turning at most 360 degrees a second.
#include "platform/core/object.h"

class Animator;
class Joystick;
class MyMainAnt;
class Rigidbody;

class MoveScript : public Behaviour {
public:
    Ref<MyMainAnt> mainAnt;
    Ref<Animator> anim;
    Ref<Rigidbody> m_Rb;
    Ref<Joystick> _joystick;

    static constexpr float kTurnDegreesPerSecond = 360.f;

    void Awake() override;
    void FixedUpdate() override;
};
