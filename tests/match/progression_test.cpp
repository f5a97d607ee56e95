// The level commands.
#include "support/match_world.h"
#include "platform/tween/tween.h"
#include "services/game_config.h"

TEST(Progression, PrevLevelStopsAtOneAndReloads) {
    MatchWorld w;
    ASSERT_TRUE(w.Load(1, 1, false));
    w.gc().PrevLevel();
    // Checked before the reload and again after it: a floor that held in only one of the two
    // places would slip past a single check.
    EXPECT_EQ(w.save().level, 1);
    GameController* old = GameController::Instance();
    ASSERT_TRUE(w.WaitForReload(old));
    EXPECT_EQ(w.save().level, 1);
}

namespace {
struct LevelListener : Behaviour {
    std::vector<int> levels;
    void OnNewLevel(int level) { levels.push_back(level); }
};
}  // namespace

TEST(Progression, NextLevelSavesTheRaisedLevelThenAnnouncesIt) {
    MatchWorld w;
    ASSERT_TRUE(w.Load(4, 1, false));
    auto& listener = Engine::Get().CreateObject("Listener").AddComponent<LevelListener>();
    // Kept across scene loads, so the registered pointer stays valid if the command sets one off.
    Engine::Get().DontDestroyOnLoad(listener.gameObject());
    EventSystemServiceStatic::AddListener(&listener, GameConstant::BatchEventName::OnNewLevel, &LevelListener::OnNewLevel);
    w.save().level = 5;  // as a win leaves it
    // NextLevel must pass on the 5 it finds; raising the level again would announce 6.
    w.gc().NextLevel();
    EXPECT_EQ(listener.levels, std::vector<int>{5});
    // Read back from the stored text, because w.save() already held 5 before the call and would
    // prove nothing.
    auto stored = SaveData::FromJson(Prefs::GetString(GameConstant::saveKey));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->level, 5);
    EventSystemServiceStatic::RemoveListener(&listener, GameConstant::BatchEventName::OnNewLevel, &LevelListener::OnNewLevel);
}

TEST(Progression, PauseCommandsStopScaledTimeOnly) {
    MatchWorld w;
    ASSERT_TRUE(w.Load(1, 1, false));
    w.gc().SwitchPause();
    EXPECT_EQ(Time::timeScale, 0.f);
    EXPECT_TRUE(w.gc().paused());
    // The 0.2 s set-up call counts real time: teams appear while paused.
    w.Advance(0.3);
    EXPECT_FALSE(w.gc().teams.empty());
    w.gc().SwitchPause();
    EXPECT_EQ(Time::timeScale, 1.f);
    w.gc().CheatTimeScale(3.f);
    EXPECT_EQ(Time::timeScale, 3.f);
    // timeScale is static, so it is put back to 1 by hand.
    w.gc().CheatTimeScale(1.f);
}
