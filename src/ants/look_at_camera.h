#pragma once
// Keeps a label turned away from the main camera so that it reads correctly.
#include "platform/core/object.h"

class LookAtCamera : public Behaviour {
public:
    void Update() override;
};
