// The match's interstitial attempts against the remotely configured threshold and interval: which
// attempts show an advert, across scene loads, and from a clean start after Engine::ResetAll.
#include "match/game_controller.h"
#include "services/services_fixture.h"

namespace {
struct PacedMatch : ServicesEnv {
    GameConfig* config = nullptr;

    PacedMatch(int threshold, int interval) {
        auto& e = Engine::Get();
        config = &e.CreateObject("GameConfig").AddComponent<GameConfig>();
        e.FlushAwake();
        config->level_to_show_ad = threshold;
        config->level_interval_to_show_ad = interval;
    }
    // A match controller, as each scene load makes a new one.
    GameController& NewController() {
        auto& controller = Engine::Get().CreateObject("GameController").AddComponent<GameController>();
        Engine::Get().FlushAwake();
        return controller;
    }
    // Whether an attempt at `level` showed the player an advert.
    static bool Shows(GameController& controller, int level) {
        LogCapture log;
        controller.ShowInterstitial(level);
        return log.Count("[AdsManager] ShowInterstitialAd") == 1;
    }
};
}  // namespace

TEST(InterstitialPacing, LevelThresholdAndIntervalDecideWhichAttemptsShowAnAdvert) {
    struct Case {
        const char* name;
        int threshold, interval;
        std::vector<int> levels;     // one attempt per entry, with that level
        std::vector<bool> shows;     // whether that attempt showed an advert
    };
    const Case cases[] = {
        {"defaults: every attempt from level 3", 3, 0, {1, 2, 3, 4, 5}, {false, false, true, true, true}},
        {"interval 2: one attempt in three", 3, 2, {3, 3, 3, 4, 5, 6, 7}, {false, false, true, false, false, true, false}},
        {"below the threshold the counter is left alone", 4, 1, {4, 1, 2, 4, 4}, {false, false, false, true, false}},
        {"attempts below the threshold count for nothing", 3, 2, {1, 2, 3, 4, 5, 6}, {false, false, false, false, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PacedMatch m(c.threshold, c.interval);
        GameController& controller = m.NewController();
        for (size_t i = 0; i < c.levels.size(); ++i)
            EXPECT_EQ(PacedMatch::Shows(controller, c.levels[i]), c.shows[i]) << "attempt " << i + 1;
    }
}

TEST(InterstitialPacing, TheCountOutlivesASceneLoadButNotAResetOfTheWorld) {
    {
        PacedMatch m(3, 2);
        GameController& first = m.NewController();
        EXPECT_FALSE(PacedMatch::Shows(first, 3));
        EXPECT_FALSE(PacedMatch::Shows(first, 3));
        Engine::Get().Destroy(first.gameObject());
        // The next level's controller goes on counting: its first attempt is the third.
        EXPECT_TRUE(PacedMatch::Shows(m.NewController(), 3));
        EXPECT_FALSE(PacedMatch::Shows(*GameController::Instance(), 3));
    }
    // One attempt was counted when the world went: a clean world starts from nothing.
    PacedMatch m(3, 2);
    GameController& controller = m.NewController();
    EXPECT_FALSE(PacedMatch::Shows(controller, 3));
    EXPECT_FALSE(PacedMatch::Shows(controller, 3));
    EXPECT_TRUE(PacedMatch::Shows(controller, 3));
}
