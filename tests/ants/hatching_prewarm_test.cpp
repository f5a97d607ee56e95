// Followers, team skins and hats built ahead in the pool: the nests' hatches take them instead of
// building new ones, and the match plays as it would have without them.
#include <gtest/gtest.h>

#include <vector>

#include "ants/main_ant.h"
#include "colony/team.h"
#include "match/game_controller.h"
#include "match/template_names.h"
#include "platform/pool/pool.h"
#include "scenes/match_runner.h"
#include "support/test_world.h"
#include "world/nest.h"

namespace {
struct Outcome {
    std::vector<int> followers, delivered;
    int built = 0;  // followers built once play was under way
};

Outcome Play(bool prewarm) {
    TestWorld world;
    Outcome out;
    EXPECT_TRUE(MatchRunner::EnsurePersistent());
    MatchRunner runner;
    MatchRunOptions o;
    o.level = 20;
    o.seed = 7;
    EXPECT_TRUE(runner.Load(o));
    EXPECT_TRUE(runner.RunUntil([] { return GameController::Instance()->canUpdate(); }, 10));
    GameController& gc = *GameController::Instance();
    if (prewarm) gc.PrewarmHatching(60, 12, 10);
    const int before = Pool::Get().CountCreated(TemplateNames::kAntChild);
    runner.Step(60 * 45);
    for (const auto& t : gc.teams) {
        out.followers.push_back(t->mainAnt ? t->mainAnt->GetAntChildCount() : -1);
        out.delivered.push_back(t->nest ? t->nest->sugarCount : -1);
    }
    out.built = Pool::Get().CountCreated(TemplateNames::kAntChild) - before;
    return out;
}
}  // namespace

TEST(HatchingPrewarm, HatchesTakeThePrewarmedFollowersAndTheMatchPlaysTheSame) {
    const Outcome plain = Play(false);
    const Outcome warm = Play(true);
    EXPECT_GT(plain.built, 0);  // the nests hatched followers in those 45 s
    EXPECT_EQ(warm.built, 0);   // every one of them came from the pool
    EXPECT_EQ(warm.followers, plain.followers);
    EXPECT_EQ(warm.delivered, plain.delivered);
}
