#pragma once
// A zombie's attack by type: plain hit, bullets, berserk, self-heal, area hit.
#include <string>

#include "platform/core/coroutine.h"

class zombie;

class atk : public Behaviour {
public:
    Ref<Transform> target;  // own leader
    int zombieNum = 0;
    float atkCount = 10;
    std::string atkObj;     // bullet, berserk, heal or area template
    float atkDistLong = 0;
    float atkCdlong = 1;
    float timeTemp = 0;
    bool unAtk = false;
    float kuangbaoCD = 3;
    bool kuangbaoDO = false;
    Ref<GameObject> kuangbaoFX;
    float atkDistCircle = 0;
    Ref<GameObject> closest;

    void FixedUpdate() override;

    void atkShow(GameObject& targetAtk);
    // The nearest zombie of another horde that is neither falling nor capturable; the last result when none.
    GameObject* FindClosestEnemy();

private:
    void Hit(zombie& victim, float damage);
    Coroutine Berserk();
};
