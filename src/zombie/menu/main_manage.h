#pragma once
// The zombie game's menu: the coin balance, one zombie type at a time as a live model, the upgrades
// bought with coins (horde speed; life and attack per type), the lock of types not reached yet, and play.
// Everything it knows is in the stored settings, read on start and written at every change.
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/object.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_text.h"

class mainManage : public Behaviour {
public:
    // Delete (erase every stored setting) and Insert (+1000 coins) act only when the program runs
    // with --dev-keys: a player who presses Delete by accident would lose both games' progress.
    static inline bool devKeys = false;

    // Makes the live model of a type: the type's template at a pose, walking among target's points.
    using ModelFactory = std::function<GameObject*(const std::string& templateName, int type, const glm::vec3& position,
                                                   const glm::quat& rotation, Transform* target)>;

    static constexpr int kMaxUpgradeLevel = 10;  // each cost table has this many entries
    static constexpr int kInsertCoins = 1000;
    static std::string LifeKey(int type) { return "zombieLifeLevel" + std::to_string(type); }
    static std::string AtkKey(int type) { return "zombieAtkLevel" + std::to_string(type); }

    Ref<UIText> coinText;
    Ref<UIText> pieceTextAtk, pieceTextLife, pieceTextSpeed;  // each one's parent holds its buy button
    Ref<UIText> succesText;
    Ref<UIText> skillText;
    std::vector<std::string> skillStr;
    Ref<UIText> unlockText;
    std::vector<float> zombieXS;
    Ref<Slider> lifeSlider, atkSlider, speedSlider;
    std::vector<std::string> zombieObj;  // by type number; its length is the number of types browsed
    ModelFactory createModel;
    Ref<GameObject> propertyUI;
    Ref<GameObject> lockText;
    Ref<GameObject> noMoneyUI;
    int zombieNum = 0;
    int coinCount = 0;
    std::vector<int> zombieUnlockLevel;
    Ref<Transform> createPoint;
    Ref<Transform> target;
    int level = 0;
    Ref<GameObject> zombieTemp;
    int zombieLifeLevel = 0;
    int zombieAtkLevel = 0;
    int speedLevel = 0;
    std::string birthFx = "FX/Birth_fx";
    std::string unlockStr = "Unlock at the third level ";
    std::string successStr = "Upgrade Success！";
    std::string playScene = "game";

    // Built by countCheck; index = the current level, entry = the price of the next one.
    std::vector<int> pieceCountSpeed, pieceCountLife, pieceCountAtk;

    void Start() override;
    void Update() override;

    void btnPrevious();
    void btnNext();
    void btnUpgradeSpeed();
    void btnUpgradeLife();
    void btnUpgradeAtk();
    void btnPlay();

    void countCheck();
    void check();
    void checkSpeed();

    // The exact price of the shown type's next life or attack level (a float, compared as it stands).
    float LifePrice() const;
    float AtkPrice() const;

private:
    // A type number every per-type table can be read at.
    bool TypeInRange() const;
    void ShowCoins();
    void Confirm();
    void ShowPrice(Ref<UIText>& text, int upgradeLevel, int price);
    void BuyTyped(const char* upgrade, int& upgradeLevel, const std::vector<int>& table, const std::string& key);
};
