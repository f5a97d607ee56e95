// Bot teams in the real match scene, built from the game's templates: every strategy gathers sugar
// and brings it home, and a seeded match repeats exactly.
#include <gtest/gtest.h>

#include <map>

#include "ants/main_ant.h"
#include "bots/bot_main_ant.h"
#include "content/resource_controller.h"
#include "match/game_controller.h"
#include "colony/match_events.h"
#include "colony/team.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/storage/settings_store.h"
#include "scenes/match_runner.h"
#include "support/match_world.h"
#include "world/nest.h"

namespace {

// The whole-match fixture on level 1, lined up with one bot of every strategy and a goal out of reach.
struct PlayedMatch : MatchWorld {
    bool Load(uint64_t seed) {
        if (!MatchRunner::EnsurePersistent()) return false;
        ResourceController& rc = *ResourceController::Instance();
        LevelData& level = rc.levelDatas.at(0);
        level.bots.clear();
        for (int t = 1; t <= kBotAntTypeCount; ++t) level.bots.push_back({static_cast<BotAntType>(t), 1});
        level.randomBots.clear();
        level.winNestLevelRequire = static_cast<int32_t>(rc.nestLevelDatas.size());
        // A bot leader stops 2 from its nest's centre and 1 from its chosen cube; these keep its body
        // inside the nest's trigger and on the cube when it gets there.
        rc.nestTemplate.triggerRadius = std::max(rc.nestTemplate.triggerRadius, 1.8f);
        for (auto& b : rc.antBotPrefabs) b.prefab.distanceStop = std::min(b.prefab.distanceStop, 0.4f);

        return MatchWorld::Load(1, seed) && StartPlay();
    }
};

TEST(BotMatch, EveryStrategyBringsSugarHome) {
    PlayedMatch m;
    ASSERT_TRUE(m.Load(7));
    m.runner.RunUntil([] { return false; }, 120.0);
    ASSERT_EQ(m.gc().teams.size(), 1u + kBotAntTypeCount);
    for (size_t i = 1; i < m.gc().teams.size(); ++i) {
        Team& t = *m.gc().teams[i];
        auto* bot = dynamic_cast<BotMainAnt*>(t.mainAnt.get());
        ASSERT_NE(bot, nullptr);
        SCOPED_TRACE(bot->GetBotTypeName());
        EXPECT_EQ(bot->botType, static_cast<BotAntType>(i));
        EXPECT_GT(t.nest->sugarCount, 0) << "state " << StateName(bot->state);
        EXPECT_NE(bot->state, State::NONE);
    }
    EXPECT_EQ(m.log.Count("no leader template"), 0);
}

TEST(BotMatch, ASeededMatchRepeatsExactly) {
    uint64_t hash[2] = {0, 0};
    for (uint64_t& h : hash) {
        PlayedMatch m;
        MatchEvents::EnableHash(true);
        ASSERT_TRUE(m.Load(11));
        m.runner.RunUntil([] { return false; }, 30.0);
        h = MatchEvents::Hash();
        MatchEvents::EnableHash(false);
    }
    EXPECT_EQ(hash[0], hash[1]);
}

}  // namespace
