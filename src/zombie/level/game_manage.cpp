/*
 * Runs one level from set-up to result. Start fills the tables, reads the stored level and coins,
 * spawns the rivals at distinct walk points and only then lets the player's leader begin. After
 * that the class is driven from outside: enemyDie counts the rivals down to the win, gameLose
 * reports a loss, and the button methods pause, reload or spend an ability. The result flags are
 * set whether or not the matching panels exist, so the same path serves a level without UI.
 */
#include "zombie/level/game_manage.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/event_stream.h"
#include "platform/core/random.h"
#include "zombie/core/random_entry.h"
#include "platform/input/input.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/ui_rect.h"
#include "zombie/core/zombie_events.h"
#include "zombie/core/zombie_resources.h"
#include "zombie/core/zombie_world.h"
#include "zombie/horde/zombie.h"
#include "zombie/leader/player.h"
#include "zombie/level/btn_lock.h"
#include "zombie/rival/enemy.h"

void gameManage::Awake() { ZombieWorld::Get().manage.Reset(this); }

// Fills the lookup tables that Start and enemyDie index, so it has to run before either reads
// them. Levels count from 1, which is why entry 0 of the scene names and rival counts merely
// repeats entry 1.
void gameManage::countCheck() {
    enemyCountLevel = {1, 1, 2, 3, 4, 5, 6, 7};
    rewardLevel[0] = 0;
    // The reward grows by 20 a level: 50 for level 1, 90 for level 3, 630 for level 30.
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
    if (level == 1) {
        if (controlTis) controlTis->SetActive(true);
        if (playTis) playTis->SetActive(true);
    }
    // Levels 1 to 25 have a fixed city name each; from 26 on the name is drawn at random, so only
    // those levels use a random number here.
    const int city = level < 26 ? level : Random::Range(0, 26);
    cityName = sceneName[static_cast<size_t>(city)];
    levelLine = "Level  " + std::to_string(level) + " - " + cityName;
    if (levelText) levelText->SetText(levelLine);
    coinCount = Prefs::GetInt("coin");
    ShowCoins();

    // Only points active now are remembered. The loop below switches off each point it uses, and
    // the later pass switches exactly this list on again, so points that were inactive from the
    // start stay so.
    std::vector<GameObject*> walk;
    for (GameObject* p : Engine::Get().FindGameObjectsWithTag("enemyWalkPoint"))
        if (p->activeInHierarchy()) walk.push_back(p);
    // Past the end of the table the last entry goes on being used. An empty table gives -1 here,
    // which the emptiness test in the spawn loop keeps from being used as an index.
    levelTempZombieCount = std::min(level, static_cast<int>(zombieCountLevel.size()) - 1);
    levelTempEnemyCount = std::min(level, 7);
    const int n = enemyCountLevel[static_cast<size_t>(levelTempEnemyCount)];
    // Splits the 25 names into one block per rival so that no two rivals draw from the same block:
    // with 7 rivals b is 3, and rival 2 draws from the block that starts at index 6.
    const int b = 25 / n;
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
        std::vector<GameObject*> active;
        // Rebuilt for each rival, because the point taken by the previous one has been switched
        // off since.
        for (GameObject* p : walk)
            if (p->activeSelf()) active.push_back(p);
        if (active.empty()) break;  // fewer walk points than rivals: the content check forbids it
        GameObject* P = RandomEntry(active);
        GameObject* go = ZombieResources::Instantiate("enemyTarget", P->transform().position());
        if (!go) break;
        auto* e = go->GetComponent<enemy>();
        e->zombieObj = zombieObj;
        // The horde size is drawn around the level's table value; without a table the value is 3,
        // so the draw starts at 1.
        const int z = zombieCountLevel.empty() ? 3 : zombieCountLevel[static_cast<size_t>(std::max(0, levelTempZombieCount))];
        e->zombieCount = Random::Range(z - 2, z + 2);
        // The first rivals take the colours in order, which keeps them apart; a colour can repeat
        // only once the list has run out.
        if (!zombieColor.empty())
            e->zombieColor = i < static_cast<int>(zombieColor.size())
                                 ? zombieColor[static_cast<size_t>(i)]
                                 : RandomEntry(zombieColor);
        e->level = level;
        e->plainName = enemyName[static_cast<size_t>(Random::Range(b * i, b * i + b))];
        e->nameText = e->plainName + kDecoration;
        // The rival's entry in the on-screen name list, beside the template.
        if (nameInUI) {
            Transform* parent = nameInUI->transform().parent();
            GameObject& entry = Engine::Get().CreateObject(nameInUI->gameObject().name, parent);
            entry.transform().SetPosition(nameInUI->transform().position());
            entry.transform().SetLocalScale(glm::vec3(1.f));
            // One line each, under the template's place.
            if (const UIRect* from = nameInUI->GetComponent<UIRect>()) {
                UIRect* rect = entry.GetComponent<UIRect>();
                if (!rect) rect = &entry.AddComponent<UIRect>();
                rect->anchorMin = from->anchorMin;
                rect->anchorMax = from->anchorMax;
                rect->pivot = from->pivot;
                rect->sizeDelta = from->sizeDelta;
                // Each entry moves down by one template height per rival: at a height of 30, rival
                // 0 sits on the template's place and rival 2 lies 60 below it.
                rect->SetAnchoredPosition(from->anchoredPosition() -
                                          glm::vec2(0, from->sizeDelta.y * static_cast<float>(i)));
            }
            auto& text = entry.AddComponent<UIText>();
            text.fontSize = nameInUI->fontSize;
            text.color = nameInUI->color;
            text.alignment = nameInUI->alignment;
            text.SetText(e->nameText);
            entry.SetActive(true);
            e->nameInUI.Reset(&entry);
        }
        names.push_back(e->plainName);
        rivals.emplace_back(e);
        P->SetActive(false);
    }
    for (GameObject* p : walk) p->SetActive(true);
    ZombieEvents::LevelStart(level, cityName, names);
    // The zombie template names must be handed over before begin().
    if (playerScript) {
        playerScript->zombieObj = zombieObj;
        playerScript->begin();
    }
    // Counts the rivals really created rather than n, since the loop can stop early and a win
    // needs this count to reach zero.
    enemyCountTemp = static_cast<int>(rivals.size());
    summaryAt_ = Time::time;
    startedAt_ = Time::timeAsDouble;
}

void gameManage::ShowCoins() {
    if (coinText) coinText->SetText(std::to_string(coinCount));
}

// Called once for each destroyed rival, as each call lowers the count by one. The announcement
// appears for every rival; everything below the `won` test happens once per level, when the last
// one falls.
void gameManage::enemyDie(const std::string& enemyName_) {
    enemyCountTemp -= 1;
    announcement = enemyName_ + kDestroyed;
    announcementShown = true;
    if (showText) {
        // Off and on again, so its appearance plays from the start.
        showText->gameObject().SetActive(false);
        showText->gameObject().SetActive(true);
        showText->SetText(announcement);
    }
    StartCoroutine(HideShowText());
    if (enemyCountTemp > 0 || won) return;
    won = true;
    StartCoroutine(ShowWin());
    // Levels above 30 earn the reward of level 30, the last entry of the table.
    const int r = rewardLevel[static_cast<size_t>(std::min(level, 30))];
    if (rewardText) rewardText->SetText("+" + std::to_string(r));
    Prefs::SetInt("coin", coinCount + r);
    ZombieEvents::LevelWon(level, Time::timeAsDouble - startedAt_, coinCount + r);
    // Raised only after the reward and the LevelWon event have used the level just played. Storing
    // it makes the next load of "game" start the following level.
    level += 1;
    Prefs::SetInt("level", level);
}

Coroutine gameManage::HideShowText() {
    co_await WaitForSeconds{1.7f};
    announcementShown = false;
    if (showText) showText->gameObject().SetActive(false);
}

// `won` is set at once, while `winShown` and the panel follow two seconds later; code that needs
// the result itself should read `won`.
Coroutine gameManage::ShowWin() {
    co_await WaitForSeconds{2.f};
    winShown = true;
    if (gameWinUI) gameWinUI->SetActive(true);
}

Coroutine gameManage::ShowLose() {
    co_await WaitForSeconds{2.f};
    loseShown = true;
    if (gameLoseUI) gameLoseUI->SetActive(true);
}

// Changes the running total and its text only; the stored value is written when the level is won
// or lost.
void gameManage::coinAdd() {
    coinCount += 1;
    ShowCoins();
}

// Can run more than once in a level. It stores the coins collected so far and leaves the level
// number alone.
void gameManage::gameLose() {
    loseCount += 1;
    StartCoroutine(ShowLose());
    Prefs::SetInt("coin", coinCount);
    ZombieEvents::LevelLost(level, Time::timeAsDouble - startedAt_, coinCount);
}

void gameManage::btnRestart() { Engine::Get().LoadScene("game"); }
void gameManage::btnPause() { Time::timeScale = 0; }
void gameManage::btnResume() { Time::timeScale = 1; }

void gameManage::btnMain() {
    Time::timeScale = 1;
    Engine::Get().LoadScene("main");
}

void gameManage::btnNext() {
    Time::timeScale = 1;
    Engine::Get().LoadScene("game");
}

void gameManage::btnRecover(btnLock& btnL) {
    // The flag blocks the ability while it recharges: a press during that time returns before
    // touching the button's lock or any zombie. Nothing in this class sets it back to true.
    if (!btnRecoverDO) return;
    btnRecoverDO = false;
    btnL.begin();
    btnL.btnName = "btnRecover";
    btnL.CD = btnRecoverCD;
    // The tag covers the zombies of all hordes, so isPlayer picks out the player's own.
    for (GameObject* go : Engine::Get().FindGameObjectsWithTag("zombie"))
        if (auto* z = go->GetComponent<zombie>(); z && z->isPlayer) z->recover();
}

void gameManage::btnAddZombie(btnLock& btnL) {
    if (!btnAddZombieDO) return;
    btnAddZombieDO = false;
    btnL.begin();
    btnL.btnName = "btnAddZombie";
    btnL.CD = btnAddZombieCD;
    if (playerScript) {
        playerScript->createZombie();
        // Comes after createZombie so that the check sees the enlarged horde.
        playerScript->scaleCheck();
    }
}

void gameManage::Update() {
    if (devKeys && Input::GetKeyDown(KeyCode::Delete)) Prefs::DeleteAll();
    const float every = EventStream::summaryInterval();
    // An interval of zero or less turns the printed summary off. Start sets summaryAt_, so the
    // first summary comes one full interval after the set-up.
    if (!EventStream::console() || every <= 0 || Time::time - summaryAt_ < every) return;
    summaryAt_ = Time::time;
    std::vector<std::pair<std::string, int>> sizes;
    if (playerScript) sizes.emplace_back("player", playerScript->zombieCountTemp);
    // The references of destroyed rivals test false and drop out of the list.
    for (auto& r : rivals)
        if (r) sizes.emplace_back(r->plainName, r->zombieCountTemp);
    ZombieEvents::PrintHordes(sizes);
}
