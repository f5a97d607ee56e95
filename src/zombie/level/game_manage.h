#pragma once
// The city level's controller: it sets the level up from the stored values, counts the rivals, pays coins,
// announces destroyed rivals, decides the win (every rival gone) and the loss (the player's horde gone),
// and serves the in-level buttons. Its UI fields are optional: a headless level runs without them.
#include <array>
#include <string>
#include <vector>

#include "platform/core/coroutine.h"
#include "platform/ui/gui.h"
#include "platform/ui/ui_text.h"

class player;
class enemy;
class btnLock;

class gameManage : public Behaviour {
public:
    // Delete (erase every stored setting) acts only when the program runs with its development keys on.
    static inline bool devKeys = false;

    std::vector<Texture2D> zombieColor;
    std::array<int, 8> enemyCountLevel{};
    int enemyCountTemp = 0;
    std::vector<int> zombieCountLevel;
    Ref<UIText> levelText;
    std::vector<std::string> zombieObj;
    Ref<player> playerScript;
    Ref<GameObject> gameWinUI, gameLoseUI;
    Ref<UIText> showText;
    Ref<UIText> coinText;
    std::array<int, 31> rewardLevel{};
    Ref<UIText> rewardText;
    std::array<std::string, 25> enemyName;
    Ref<UIText> nameInUI;  // template of the rival name list's entries
    float btnRecoverCD = 20;
    float btnAddZombieCD = 10;
    std::array<std::string, 26> sceneName;
    Ref<GameObject> controlTis, playTis;
    int level = 1;
    int levelTempZombieCount = 0;
    int levelTempEnemyCount = 0;
    bool btnRecoverDO = true;
    bool btnAddZombieDO = true;
    int coinCount = 0;

    // What the panels would show, kept for headless runs and tests.
    std::string cityName;
    std::string levelLine;  // levelText's text
    std::string announcement;
    bool announcementShown = false;
    bool winShown = false, loseShown = false;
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

    void btnRestart();
    void btnPause();
    void btnResume();
    void btnMain();
    void btnNext();
    void btnRecover(btnLock& btnL);
    void btnAddZombie(btnLock& btnL);

    static constexpr const char* kDecoration = "<color=#81C194FF><size=10>'s Zombie</size></color>";
    static constexpr const char* kDestroyed = "<color=#81C194FF><size=90>'s Zombies Destroyed</size></color>";

private:
    Coroutine HideShowText();
    Coroutine ShowWin();
    Coroutine ShowLose();
    void ShowCoins();
    float summaryAt_ = 0;
    double startedAt_ = 0;  // game time of the set-up
};
