#pragma once
// The city level's controller, in the form the rules need now: it sets the level up from the stored
// values, counts the rivals, pays coins, and decides the win (every rival gone) and the loss (the player's
// horde gone). The panels, buttons and announcements on screen come with the level flow.
#include <array>
#include <string>
#include <vector>

#include "platform/ui/gui.h"

class player;
class enemy;

class gameManage : public Behaviour {
public:
    std::vector<Texture2D> zombieColor;
    std::array<int, 8> enemyCountLevel{};
    int enemyCountTemp = 0;
    std::vector<int> zombieCountLevel;
    std::vector<std::string> zombieObj;
    Ref<player> playerScript;
    std::array<int, 31> rewardLevel{};
    std::array<std::string, 25> enemyName;
    std::array<std::string, 26> sceneName;
    int level = 1;
    int levelTempZombieCount = 0;
    int levelTempEnemyCount = 0;
    int coinCount = 0;
    std::string cityName;

    // Outcome, for tests and the level flow.
    bool won = false;
    int loseCount = 0;  // gameLose calls: a horde refilled and emptied again loses again
    std::vector<Ref<enemy>> rivals;

    void Awake() override;
    void Start() override;
    void Update() override;

    void countCheck();
    void enemyDie(const std::string& enemyName);
    void coinAdd();
    void gameLose();

    static constexpr const char* kDecoration = "<color=#81C194FF><size=10>'s Zombie</size></color>";

private:
    float summaryAt_ = 0;
};
