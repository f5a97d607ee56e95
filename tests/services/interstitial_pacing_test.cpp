/*
 * Drives the match controller's interstitial attempts through a table of thresholds and intervals,
 * and reads the outcome from the log line of the ads manager. Each case gets a fresh services
 * environment, while the attempt counter is a static of the controller and is reset by hand.
 */
#include "match/game_controller.h"
#include "services_fixture.h"

// The match's interstitial attempts against the remotely configured threshold and interval.
TEST(InterstitialPacing, LevelThresholdAndIntervalDecideWhichAttemptsShowAnAdvert) {
    struct Case {
        const char* name;
        int threshold, interval;
        std::vector<int> levels;     // one attempt per entry, with that level
        std::vector<bool> shows;     // whether that attempt asked the ads manager
    };
    // With interval 2, attempts 1 and 2 are passed over, attempt 3 shows and the count starts
    // again, so the next is attempt 6. In the last case the first level 4 is passed over, levels 1
    // and 2 do not count, and the next level 4 shows.
    const Case cases[] = {
        {"defaults: every attempt from level 3", 3, 0, {1, 2, 3, 4, 5}, {false, false, true, true, true}},
        {"interval 2: one attempt in three", 3, 2, {3, 3, 3, 4, 5, 6, 7}, {false, false, true, false, false, true, false}},
        {"below the threshold the counter is left alone", 4, 1, {4, 1, 2, 4, 4}, {false, false, false, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServicesEnv env;
        auto& e = Engine::Get();
        auto& config = e.CreateObject("GameConfig").AddComponent<GameConfig>();
        auto& controller = e.CreateObject("GameController").AddComponent<GameController>();
        e.FlushAwake();
        config.level_to_show_ad = c.threshold;
        config.level_interval_to_show_ad = c.interval;
        GameController::showAdCounter = 0;
        for (size_t i = 0; i < c.levels.size(); ++i) {
            // A new capture for each attempt, so the count is that attempt's alone.
            LogCapture log;
            controller.ShowInterstitial(c.levels[i]);
            EXPECT_EQ(log.Count("[AdsManager] ShowInterstitialAd"), c.shows[i] ? 1 : 0) << "attempt " << i + 1;
        }
    }
    // The environment's own reset does not cover this counter, so it is cleared for later tests
    // too.
    GameController::showAdCounter = 0;
}
