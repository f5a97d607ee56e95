#pragma once
// Removes its object eTime seconds after it starts.
#include "platform/core/object.h"

class existTime : public Behaviour {
public:
    float eTime = 2;
    void Start() override;
};
