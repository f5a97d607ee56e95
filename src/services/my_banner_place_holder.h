#pragma once
// Reserves the banner's height in a layout.
#include "platform/core/engine.h"

class MyBannerPlaceHolder : public Behaviour {
public:
    void Start() override;
};
