// Whole city levels played headless with fixed seeds.
#include <gtest/gtest.h>

#include "platform/core/event_stream.h"
#include "platform/storage/settings_store.h"
#include "zombie/level/city_level.h"

TEST(CityLevel, SmokeRun) {
    auto content = ZombieContent::Default();
    ASSERT_TRUE(content);
    for (int level : {1, 3, 7}) {
        Prefs::Close();
        Prefs::SetInt("level", level);
        CityRunOptions o;
        o.seed = 7;
        o.maxSeconds = 900;
        auto r = RunCityHeadless(content, o);
        printf("level %d: won %d lost %d after %.1f s, horde %d\n", level, r.won, r.lost, r.seconds, r.playerHorde);
    }
}
