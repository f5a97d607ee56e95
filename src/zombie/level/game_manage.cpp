#include "zombie/level/game_manage.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/event_stream.h"
#include "platform/core/random.h"
#include "platform/storage/settings_store.h"
#include "zombie/core/zombie_events.h"
#include "zombie/core/zombie_resources.h"
#include "zombie/core/zombie_world.h"
#include "zombie/leader/player.h"
#include "zombie/rival/enemy.h"

void gameManage::Awake() { ZombieWorld::Get().manage.Reset(this); }

void gameManage::countCheck() {
    enemyCountLevel = {1, 1, 2, 3, 4, 5, 6, 7};
    rewardLevel[0] = 0;
    for (int k = 1; k <= 30; ++k) rewardLevel[static_cast<size_t>(k)] = 50 + 20 * (k - 1);
    sceneName = {"Shanghai", "Shanghai", "bombay", "Nagasaki", "Busan", "Singapore", "Chicago", "London", "Paris",
                 "Munich", "Moscow", "Geneva", "Turin", "Sydney", "Madrid", "Seoul", "Toronto", "Kuala Lumpur",
                 "Milan", "Jakarta", "Taipei", "St Paul", "Mexico City", "Vienna", "Bragg", "Melbourne"};
    enemyName = {"Malcolm", "Linda", "Lily", "Joan", "Betty", "Whitney", "Charles", "Vincent", "James",
                 "Gary", "Mark", "William", "Henry", "Martin", "Bill", "Joseph", "Gigi", "Rachel",
                 "Reese", "Jennie", "Michelle", "Carmen", "Jeff", "Eric", "Jackie"};
}

void gameManage::Start() {
    countCheck();
    level = Prefs::GetInt("level");
    if (level <= 0) {  // a missing (or broken) stored level starts at the first
        Prefs::SetInt("level", 1);
        level = 1;
    }
    const int city = level < 26 ? level : Random::Range(0, 26);
    cityName = sceneName[static_cast<size_t>(city)];
    coinCount = Prefs::GetInt("coin");

    std::vector<GameObject*> walk;
    for (GameObject* p : Engine::Get().FindGameObjectsWithTag("enemyWalkPoint"))
        if (p->activeInHierarchy()) walk.push_back(p);
    levelTempZombieCount = std::min(level, static_cast<int>(zombieCountLevel.size()) - 1);
    levelTempEnemyCount = std::min(level, 7);
    const int n = enemyCountLevel[static_cast<size_t>(levelTempEnemyCount)];
    const int b = 25 / n;
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
        std::vector<GameObject*> active;
        for (GameObject* p : walk)
            if (p->activeSelf()) active.push_back(p);
        if (active.empty()) break;  // fewer walk points than rivals: the content check forbids it
        GameObject* P = active[static_cast<size_t>(Random::Range(0, static_cast<int>(active.size())))];
        GameObject* go = ZombieResources::Instantiate("enemyTarget", P->transform().position());
        if (!go) break;
        auto* e = go->GetComponent<enemy>();
        e->zombieObj = zombieObj;
        const int z = zombieCountLevel.empty() ? 3 : zombieCountLevel[static_cast<size_t>(std::max(0, levelTempZombieCount))];
        e->zombieCount = Random::Range(z - 2, z + 2);
        if (!zombieColor.empty())
            e->zombieColor = i < static_cast<int>(zombieColor.size())
                                 ? zombieColor[static_cast<size_t>(i)]
                                 : zombieColor[static_cast<size_t>(Random::Range(0, static_cast<int>(zombieColor.size())))];
        e->level = level;
        e->plainName = enemyName[static_cast<size_t>(Random::Range(b * i, b * i + b))];
        e->nameText = e->plainName + kDecoration;
        names.push_back(e->plainName);
        rivals.emplace_back(e);
        P->SetActive(false);
    }
    for (GameObject* p : walk) p->SetActive(true);
    enemyCountTemp = static_cast<int>(rivals.size());
    ZombieEvents::LevelStart(level, cityName, names);
    if (playerScript) {
        playerScript->zombieObj = zombieObj;
        playerScript->begin();
    }
    summaryAt_ = Time::time;
}

void gameManage::enemyDie(const std::string& /*enemyName*/) {
    enemyCountTemp -= 1;
    if (enemyCountTemp > 0 || won) return;
    won = true;
    const int r = rewardLevel[static_cast<size_t>(std::min(level, 30))];
    Prefs::SetInt("coin", coinCount + r);
    level += 1;
    Prefs::SetInt("level", level);
}

void gameManage::coinAdd() { coinCount += 1; }

void gameManage::gameLose() {
    loseCount += 1;
    Prefs::SetInt("coin", coinCount);
}

void gameManage::Update() {
    const float every = EventStream::summaryInterval();
    if (!EventStream::console() || every <= 0 || Time::time - summaryAt_ < every) return;
    summaryAt_ = Time::time;
    std::string line = "hordes:";
    if (playerScript) line += " player " + std::to_string(playerScript->zombieCountTemp);
    for (auto& r : rivals)
        if (r) line += ", " + r->plainName + " " + std::to_string(r->zombieCountTemp);
    EventStream::PrintLine(line);
}
