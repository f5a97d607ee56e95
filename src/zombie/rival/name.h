#pragma once
// A rival's floating name label; it follows its leader and goes with it.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/object.h"

class name : public Behaviour {
public:
    Ref<Transform> parentObj;
    std::vector<glm::vec4> colorList;
    std::string nameText;

    void Start() override;
    void FixedUpdate() override;
};
