#pragma once
// Stand-in for the zombie template in the menu until the real one is wired in: walks among its target
// and the target's active child points as a horde member does, drawing a new point every 3 to 4 s.
#include <vector>

#include "platform/core/object.h"

class menuWalker : public Behaviour {
public:
    Ref<Transform> target;  // set by whoever creates it, before its start
    float speed = 1.2f;
    float turnSpeed = 360.f;  // degrees per second

    std::vector<Ref<Transform>> targetPointS;
    Ref<Transform> targetPoint;
    float timeTemp = 0;

    void Start() override;
    void FixedUpdate() override;
    bool moving() const { return moving_; }

private:
    void PickPoint();
    bool moving_ = false;
};
