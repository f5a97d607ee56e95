#pragma once
// A rival leader: wanders between the city's walk points, hunts the player's leader, civilians or other
// leaders, grows with its horde and leaves when the horde is wiped out.
#include <string>
#include <vector>

#include "platform/core/coroutine.h"
#include "platform/ui/gui.h"

class enemy : public Behaviour {
public:
    int zombieCount = 2;
    int level = 1;
    float speed = 3.5f;
    float turnCD = 5;
    float timeTemp_turn = 0;
    float checkCD = 2;
    float checkDist = 400;
    float checkPlayerDist = 12;
    std::vector<std::string> zombieObj;
    Texture2D zombieColor;
    std::string nameText;   // its name and the decoration
    std::string plainName;  // its name alone: how events name its horde
    Ref<GameObject> nameInUI;
    float timeTemp_check = 0;
    std::vector<Ref<GameObject>> enemyWalkPoint;
    Ref<Transform> target;
    bool fireDO = false;
    int zombieCountTemp = 0;
    bool beginDO = false;
    Ref<GameObject> nameObj;
    Ref<GameObject> closest;

    void OnEnable() override;
    void Start() override;
    void FixedUpdate() override;

    void zombieDown();
    void scaleCheck();
    void zombieAdd();
    GameObject* FindClosester(const std::string& str);
    bool announced() const { return announced_; }

private:
    Coroutine Begin();
    Coroutine Chase(float seconds);
    Coroutine Leave();
    float Jitter(float cd) const;
    bool announced_ = false;
};
