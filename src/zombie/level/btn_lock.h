#pragma once
// The cool-down overlay of the heal and add buttons: full when pressed, emptied linearly over CD seconds of
// game time, then the button's readiness flag on the level controller comes back.
#include <string>

#include "platform/ui/ui_image.h"

class gameManage;

class btnLock : public Behaviour {
public:
    Ref<UIImage> lockShow;
    float CD = 1;
    std::string btnName;  // "btnRecover" or "btnAddZombie"
    bool coolingDown = false;
    Ref<gameManage> gm;

    void Start() override;
    void FixedUpdate() override;

    void begin();
    float fill() const { return lockShow ? lockShow->fillAmount : fill_; }

private:
    void SetFill(float f);
    float fill_ = 0;  // the fill when no image is attached (headless runs)
};
