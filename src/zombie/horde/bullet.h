#pragma once
// The ranged zombie's projectile: flies straight on, hurts the first zombie of another horde it touches.
class Collider;
#include "platform/core/object.h"

class bullet : public Behaviour {
public:
    Ref<Transform> target;     // the shooter's leader
    Ref<Transform> targetAtk;  // the zombie aimed at
    float speed = 14;
    float atkCount = 10;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;

private:
    bool spent_ = false;
};
