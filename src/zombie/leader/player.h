#pragma once
// The player's leader: its starting horde, its speed from the stored upgrade, the horde count and the loss
// when it reaches zero. Its object is named "playerTarget" and tagged "Player".
#include <array>
#include <string>
#include <vector>

#include "platform/input/joystick.h"
#include "platform/ui/gui.h"

class player : public Behaviour {
public:
    std::array<float, 11> speedLevel{};
    int zombieCount = 5;
    Texture2D zombieColor;
    Ref<Transform> targetPoints;
    Ref<GameObject> jiantou;
    std::vector<std::string> zombieObj;
    Ref<Joystick> etc;
    int zombieCountTemp = 0;
    int level = 1;

    void OnEnable() override;
    // Keeps the leader on the walkable ground after the joystick moved it.
    void LateUpdate() override;

    void begin();
    void createZombie();
    void scaleCheck();
    void zombieDown();
    void zombieAdd();
    void addZombie();
};
