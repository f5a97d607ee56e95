#pragma once
// A civilian: wanders between the walk points and runs from the nearest zombie to a flight marker,
// cowering there for as long as the marker lasts.
#include <vector>

#include "platform/anim/animator.h"
#include "zombie/core/tag_index.h"

class ControllerPetZoo;
class ZombieWorld;
class zombie;

class people : public Behaviour {
public:
    float afraidDist = 6;
    float runDist = 8;
    float timeTempNav = 0;
    Ref<Transform> target;      // the flight marker
    Ref<Transform> targetWalk;  // the wander point
    Ref<Animator> ani;
    Ref<GameObject> zombie;     // nearest zombie found
    float turnCD = 6;
    float timeTemp_turn = 0;
    std::vector<Ref<GameObject>> enemyWalkPoint;
    Ref<GameObject> closest;
    Ref<ControllerPetZoo> cpz;

    int gridSlot = -1;  // in the city's civilian index
    int gridItem = -1;
    int keySlot = -1;
    bool converted = false;  // taken by a zombie this step: a second toucher finds nothing left

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void FixedUpdate() override;

    GameObject* FindClosestEnemy();

private:
    ZombieWorld* world_ = nullptr;  // the index it joined, while enabled
    NearestMemo near_;               // what the last search kept for the next
};
