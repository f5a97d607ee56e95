/*
 * Connects the zombie game to the program and plays it without a person, in the window or
 * headless. Register loads the content before it registers either scene. Autoplay::Frame picks
 * Menu or City by the active scene, and both space their presses with nextPress_. RunTournament
 * reports what PlayTournament gathers from a series of headless levels, where PressReadyButtons
 * does the same work as in City. PlayTournament closes the settings store and resets the engine,
 * so it must not run beside a live game.
 */
#include "zombie/app/zombie_game.h"

#include <cstdio>
#include <iostream>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/event_stream.h"
#include "platform/core/log.h"
#include "platform/input/joystick.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/selectable.h"
#include "zombie/content/zombie_content.h"
#include "zombie/core/zombie_events.h"
#include "zombie/leader/player.h"
#include "zombie/level/city_level.h"
#include "zombie/level/city_pilot.h"
#include "zombie/level/game_manage.h"
#include "zombie/menu/main_manage.h"
#include "zombie/menu/zombie_menu_scene.h"
#include "zombie/misc/sound_resources.h"

namespace ZombieGame {

std::function<bool()>& effectsOn() { return soundResources::effectsOn; }

std::function<void()>& onLeave() { return ZombieMenuScene::onLeave; }

void SetDevKeys(bool on) {
    mainManage::devKeys = on;
    gameManage::devKeys = on;
}

bool Register(std::string* error) {
    Engine& eng = Engine::Get();
    if (eng.HasScene(kMenuScene) && eng.HasScene(kCityScene)) return true;
    auto content = ZombieContent::Default();
    if (!content) {
        if (error) *error = "the zombie game's content under assets/zombie cannot be read (see the log)";
        return false;
    }
    ZombieMenuScene::Register();
    RegisterCityScene(content);
    return true;
}

void InstallConsole() { ZombieEvents::InstallReadable(); }

namespace {
// Presses a button the way a tap does, if it is on screen.
bool Press(const std::string& name) {
    // Calls the click handler directly, without pointer input. False means nothing was pressed,
    // and callers rely on that to fall through to their next choice.
    GameObject* go = Engine::Get().Find(name);
    if (!go) return false;
    Button* b = go->GetComponent<Button>();
    if (!b || !b->enabled) return false;
    b->onClick.Invoke();
    return true;
}
constexpr double kThinkSeconds = 0.6;  // a person's pause between two presses

// In play: add, then heal, each as soon as its cool-down is over. True when a button was pressed.
bool PressReadyButtons(const gameManage& gm) {
    if (gm.won || gm.loseCount > 0) return false;
    // Heal is tried only when add was not pressed, so one call presses at most one button; with
    // both ready, heal waits for the caller's next turn.
    if (gm.btnAddZombieDO && Press("btnAddZombie")) return true;
    return gm.btnRecoverDO && Press("btnRecover");
}
}  // namespace

void Autoplay::Frame() {
    Engine& eng = Engine::Get();
    // A new scene starts its state afresh, with the first press no sooner than one second in.
    if (eng.activeScene() != scene_) {
        scene_ = eng.activeScene();
        sceneAt_ = Time::timeAsDouble;
        nextPress_ = sceneAt_ + 1.0;
        browsed_ = 0;
        resultSeen_ = false;
    }
    if (scene_ == kMenuScene) Menu();
    else if (scene_ == kCityScene) City();
}

void Autoplay::Menu() {
    if (Time::timeAsDouble < nextPress_) return;
    mainManage* m = Engine::Get().FindObjectOfType<mainManage>();
    if (!m) return;
    // Set before any choice is made, so each pass costs one pause even if no button answers, and
    // at most one press is made per pass.
    nextPress_ = Time::timeAsDouble + kThinkSeconds;
    if (m->noMoneyUI && m->noMoneyUI->activeSelf()) {
        Press("btnNoMoneyOk");
        return;
    }
    // The shown type first: life, then attack, while it is unlocked and affordable; then the horde's speed.
    const bool unlocked = m->propertyUI && m->propertyUI->activeSelf();
    const float coins = static_cast<float>(m->coinCount);
    // Press comes last in the condition: a purchase that cannot be clicked falls through to the
    // next one. Returning after a press means levels, prices and coins are read again on the next
    // pass.
    if (unlocked && m->zombieLifeLevel < mainManage::kMaxUpgradeLevel && m->LifePrice() <= coins &&
        Press("btnUpgradeLife"))
        return;
    if (unlocked && m->zombieAtkLevel < mainManage::kMaxUpgradeLevel && m->AtkPrice() <= coins &&
        Press("btnUpgradeAtk"))
        return;
    // The level test must stay first, as it bounds the index into pieceCountSpeed.
    if (m->speedLevel < mainManage::kMaxUpgradeLevel &&
        m->pieceCountSpeed[static_cast<size_t>(m->speedLevel)] <= m->coinCount && Press("btnUpgradeSpeed"))
        return;
    // Every type looked at once, back to the first: play.
    const int types = static_cast<int>(m->zombieObj.size());
    // With three types and nothing to buy, btnNext is pressed at about 1.0, 1.6 and 2.2 s and
    // btnPlay at 2.8 s. Purchases in between apply to the type then shown. A failed press still
    // counts, so a missing btnNext cannot hold up play.
    if (browsed_ < types) {
        ++browsed_;
        if (Press("btnNext")) return;
    }
    Press("btnPlay");
}

void Autoplay::City() {
    Engine& eng = Engine::Get();
    gameManage* gm = eng.FindObjectOfType<gameManage>();
    if (!gm) return;
    // Done ahead of the press timer so that steering does not wait for it. Until both the leader
    // and the joystick exist, this is tried again every frame.
    if (!eng.FindObjectOfType<CityPilot>()) {
        GameObject* lead = eng.FindWithTag("Player");
        player* pl = lead ? lead->GetComponent<player>() : nullptr;
        Joystick* stick = eng.FindObjectOfType<Joystick>();
        if (pl && stick) {
            auto& pilot = eng.CreateObject("CityPilot").AddComponent<CityPilot>();
            pilot.leader.Reset(pl);
            pilot.stick.Reset(stick);
        }
    }
    if (Time::timeAsDouble < nextPress_) return;
    if (gm->winShown || gm->loseShown) {
        if (!resultSeen_) {
            resultSeen_ = true;
            ++results_;
            nextPress_ = Time::timeAsDouble + 1.5;  // the panel is read before a button is pressed
            return;
        }
        nextPress_ = Time::timeAsDouble + kThinkSeconds;
        Press(gm->winShown ? "btnNext" : "btnRestart");
        return;
    }
    // The level is decided but its panel is not up yet. nextPress_ stays as it is, so the panel is
    // noticed on the first frame it shows.
    if (gm->won || gm->loseCount > 0) return;
    nextPress_ = Time::timeAsDouble + 0.25;
    PressReadyButtons(*gm);
}

TournamentResult PlayTournament(const TournamentOptions& o) {
    TournamentResult r;
    auto content = ZombieContent::Default();
    if (!content) return r;
    double seconds = 0, coins = 0;
    for (int i = 0; i < o.levels; ++i) {
        // Closing before each level drops the previous level's coins and upgrades, so the "coin"
        // value read after the run belongs to this level alone.
        Prefs::Close();  // a fresh in-memory store
        Prefs::SetInt("level", o.level);
        for (size_t t = 0; t < content->zombies.size(); ++t) {
            Prefs::SetInt(mainManage::LifeKey(static_cast<int>(t)), o.life);
            Prefs::SetInt(mainManage::AtkKey(static_cast<int>(t)), o.atk);
        }
        Prefs::SetInt("speedLevel", o.speed);
        CityRunOptions run;
        // Each play has its own seed: seed 5 with three levels runs 5, 6 and 7.
        run.seed = o.seed + static_cast<uint64_t>(i);
        run.maxSeconds = o.maxSeconds;
        // The autopilot's thumb on heal and add, as in the window: the level's own buttons, pressed when ready.
        run.hud = true;
        double nextPress = 0;
        // nextPress is captured by reference and must outlive the run, which ends within this loop
        // pass.
        run.onFrame = [&nextPress] {
            if (Time::timeAsDouble < nextPress) return;
            nextPress = Time::timeAsDouble + 0.25;
            if (gameManage* gm = Engine::Get().FindObjectOfType<gameManage>()) PressReadyButtons(*gm);
        };
        CityRunResult res = RunCityHeadless(content, run);
        ++r.levels;
        if (res.won) ++r.wins;
        // Neither won nor lost means time ran out. Of 10 levels with 6 wins and 1 timeout, 3 were
        // lost outright, and the win rate is still 6 / 10.
        if (!res.won && !res.lost) ++r.timeouts;
        seconds += res.seconds;
        coins += Prefs::GetInt("coin");
    }
    Engine::Reset();
    Prefs::Close();
    if (r.levels > 0) {
        r.meanSeconds = seconds / r.levels;
        r.meanCoins = coins / r.levels;
    }
    return r;
}

int RunTournament(const TournamentOptions& o) {
    auto content = ZombieContent::Default();
    // Checked here as well because PlayTournament returns an all-zero result for unreadable
    // content, which looks the same as a run of no levels.
    if (!content) {
        std::fprintf(stderr, "the zombie game's content cannot be read (see the log)\n");
        return 1;
    }
    // Keeps event lines from mixing with the report; the console stays off after the return.
    EventStream::SetConsole(false);
    TournamentResult r = PlayTournament(o);
    const double rate = r.levels > 0 ? static_cast<double>(r.wins) / r.levels : 0;
    if (o.json) {
        nlohmann::json j{{"levels", r.levels},
                         {"playerWinRate", rate},
                         {"meanLevelSeconds", r.meanSeconds},
                         {"meanCoins", r.meanCoins},
                         {"timeouts", r.timeouts}};
        std::cout << j.dump() << std::endl;
    } else {
        std::printf("level %d, %d plays: won %d (%.0f%%), %d timeouts, %.1f s a level, %.1f coins stored\n", o.level,
                    r.levels, r.wins, rate * 100, r.timeouts, r.meanSeconds, r.meanCoins);
    }
    return 0;
}
}  // namespace ZombieGame
