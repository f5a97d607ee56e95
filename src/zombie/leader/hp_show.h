#pragma once
// A zombie's health bar, drawn over it on the screen for 3 s after each hit or heal.
#include "platform/core/coroutine.h"
#include "platform/ui/gui.h"

class HPshow : public Behaviour {
public:
    float HP = 100;
    bool isPlayer = false;
    float HPAll = 0;  // a full bar's life, taken once 0.1 s after start
    bool bloodPlayDO = false;
    Ref<GameObject> cameraOBJ;
    Texture2D blood_red{"blood_red", {0.85f, 0.15f, 0.1f, 1}};
    Texture2D blood_green{"blood_green", {0.2f, 0.75f, 0.3f, 1}};
    Texture2D blood_black{"blood_black", {0.05f, 0.05f, 0.05f, 0.8f}};

    void Start() override;
    void OnGUI() override;

    void hit(float HPdown);
    void recover();

private:
    Coroutine TakeFull();
    Coroutine HideLater();
};
