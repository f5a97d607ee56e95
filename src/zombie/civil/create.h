#pragma once
// The civilian spawner: one civilian every createCD seconds, give or take a third, without end.
#include <string>
#include <vector>

#include "platform/core/object.h"

class create : public Behaviour {
public:
    float createCD = 3;
    std::vector<std::string> people;  // civilian templates
    float timeTemp = 0;
    std::vector<Ref<GameObject>> createPeoplePoint;
    Ref<Transform> createPoint;
    int spawned = 0;  // civilians made so far

    void Start() override;
    void FixedUpdate() override;
};
