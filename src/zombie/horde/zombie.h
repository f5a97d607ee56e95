#pragma once
// A zombie: follows its leader among the leader's points, converts civilians it touches, attacks zombies of
// other hordes, and when killed either dies for good or lies capturable by the first horde to touch it.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/anim/animator.h"
#include "platform/core/coroutine.h"
#include "platform/ui/gui.h"

class ControllerPetZoo;
class HPshow;
class atk;
class Collider;

class zombie : public Behaviour {
public:
    int zombieNum = 0;
    Ref<ControllerPetZoo> cpz;
    Ref<Animator> ani;
    Ref<Transform> target;  // the leader; none while dead or lying capturable
    float HP = 100;
    float HP_player = 100;
    float hpTemp = 100;
    float atkCount = 10;
    float atkCount_player = 10;
    float atkCountTemp = 10;
    bool recoverDO = false;
    Texture2D body;  // the body's main texture: its horde's colour
    bool isPlayer = false;
    glm::vec3 pos{0.f};
    std::vector<Ref<Transform>> targetPointS;
    Ref<Transform> targetPoint;
    float timeTemp = 0;
    bool dieDO = false;
    Ref<GameObject> zhishiObj;
    Ref<HPshow> hpShow;
    std::vector<std::string> zombieObj;  // template names per type
    int level = 1;

    int gridSlot = -1;        // in the city's zombie index
    int gridItem = -1;
    int keySlot = -1;
    std::string formerHorde;  // the horde it fell from, named in the capture event

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Collider& other) override;

    void zombieHit(float atkCount2, Transform* targetObj);
    void recover();
    void recoverSkill();
    void recoverByOtherZombie();
    void hpAndAtkCheck();
    void atkCheck();

    // "player", the rival's plain name, or "" for none.
    static std::string HordeOf(const Transform* leader);
    static bool IsPlayerLeader(const Transform* leader);

private:
    void TakePoints();
    void Convert(GameObject& civilian);
    void JoinLeader(zombie& z, Transform& leader);
    Coroutine DestroyRoutine();
    Coroutine RecoverRoutine();
    Ref<atk> atk_;
};
