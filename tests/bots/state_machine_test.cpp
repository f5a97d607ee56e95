// The bot leader's shared state machine: choosing a cube, walking to it, the timed return home,
// re-targeting, and the search for cubes. A full builder stands in for "any strategy that runs the
// shared step": with percentToBack 1 and no followers its own rule never sends it home early.
#include <gtest/gtest.h>

#include <algorithm>

#include "bot_scene.h"
#include "bots/builder_ant_main.h"
#include "bots/dumb_ant_main.h"

namespace {

using Bot = Recording<BuilderAntMain>;

Bot& MakeBot(BotScene& scene, glm::vec3 at = {0, 0, 0}, glm::vec3 nest = {-10, 0, 0}) {
    Bot& bot = scene.AddTeam<Bot>(at, nest);
    bot.percentToBack = 1.f;
    bot.timeToBack = 1000.f;
    return bot;
}

float Distance(const Transform& a, const Transform& b) { return Vec::Distance(a.position(), b.position()); }

TEST(BotStateMachine, DisplayNameOfEachType) {
    const std::pair<BotAntType, const char*> cases[] = {
        {BotAntType::NONE, "NONE"},           {BotAntType::DUMB, "Fool"},
        {BotAntType::HARRASER, "Harrasher"},  {BotAntType::HALF_BUILDER, "HalfBuilder"},
        {BotAntType::FULL_BUILDER, "FullBuilder"}, {BotAntType::RANDOM_BUILDER, "RandomBuilder"},
        {BotAntType::OPTIMIZER, "Optimizer"},
    };
    BotScene scene(1, false);
    auto& bot = scene.AddTeam<DumbAntMain>({0, 0, 0}, {5, 0, 0});
    for (auto [type, name] : cases) {
        bot.botType = type;
        EXPECT_EQ(bot.GetBotTypeName(), name);
    }
}

TEST(BotStateMachine, WaitsForTheGateThenGoesIdleThenChoosesACube) {
    BotScene scene;
    Bot& bot = MakeBot(scene);
    Sugar& cube = scene.AddCube({8, 0, 0});
    scene.match->running = false;
    scene.Seconds(1.f);
    EXPECT_EQ(bot.state, State::NONE);
    EXPECT_EQ(bot.timeInCurrentState, 0.f);
    EXPECT_FALSE(bot.navHelper->target);

    scene.match->running = true;
    scene.Steps(1);
    EXPECT_EQ(bot.States(), std::vector<State>{State::IDLE});
    scene.Steps(1);
    EXPECT_EQ(bot.States(), (std::vector<State>{State::IDLE, State::MOVING_TO_SUGAR}));
    EXPECT_EQ(bot.currentMoveToSugar.get(), &cube);
    EXPECT_EQ(bot.navHelper->target.get(), &cube.transform());
    EXPECT_EQ(bot.navHelper->currentTargetType, NavTargetType::SUGAR);
}

TEST(BotStateMachine, ArrivalAtTheChosenCubeGoesIdle) {
    BotScene scene;
    Bot& bot = MakeBot(scene);
    Sugar& cube = scene.AddCube({6, 0, 0});
    scene.StartAll();
    scene.Seconds(3.f);
    ASSERT_GE(bot.history.size(), 3u);
    EXPECT_EQ(bot.history[1].state, State::MOVING_TO_SUGAR);
    EXPECT_EQ(bot.history[2].state, State::IDLE);
    EXPECT_LE(Distance(bot.transform(), cube.transform()), 1.05f);
}

TEST(BotStateMachine, ALeaderThatStopsOnTheCubeTakesIt) {
    BotScene scene;
    Bot& bot = MakeBot(scene);
    bot.navHelper->distanceStop = 0.4f;  // inside the reach of its body
    Sugar& cube = scene.AddCube({6, 0, 0});
    scene.StartAll();
    scene.Seconds(3.f);
    EXPECT_EQ(bot.totalSugar, 1);
    EXPECT_FALSE(cube.canCollect);
}

// With timeToBack 4: 3 s of carrying, a delivery, an empty spell, then 1 more second of carrying.
TEST(BotStateMachine, ReturnTimerCountsOnlyCarryingTimeOverTheMatch) {
    BotScene scene;
    Bot& bot = MakeBot(scene);
    bot.timeToBack = 4.f;
    scene.StartAll();
    scene.Load(bot, 1);
    scene.Seconds(3.f);
    EXPECT_FALSE(bot.isComeBackNest);
    EXPECT_NEAR(bot.timeToBackCounter, 3.f, 0.03f);

    bot.ReleaseToNest(*scene.team(0).nest);
    scene.Seconds(5.f);
    EXPECT_NEAR(bot.timeToBackCounter, 3.f, 0.03f);
    EXPECT_FALSE(bot.isComeBackNest);

    scene.Load(bot, 1);
    scene.Seconds(0.9f);
    EXPECT_FALSE(bot.isComeBackNest);
    scene.Seconds(0.2f);
    EXPECT_TRUE(bot.isComeBackNest);
    EXPECT_EQ(bot.state, State::MOVING_TO_NEST);
    EXPECT_EQ(bot.timeToBackCounter, 0.f);
    EXPECT_EQ(bot.navHelper->target.get(), &scene.team(0).nest->transform());
    EXPECT_EQ(bot.navHelper->currentTargetType, NavTargetType::NEST);
}

TEST(BotStateMachine, ReturnTimerNeedsTheLeaderItselfToCarry) {
    struct Case {
        float timeToBack;
        int leaderLoad;
        int followerLoad;
        float seconds;
        bool home;
    };
    const Case cases[] = {
        {0.f, 0, 0, 10.f, false},  // carries nothing: never, however long
        {0.f, 0, 3, 10.f, false},  // only a follower carries
        {0.f, 1, 0, 0.02f, true},  // timeToBack 0: the first carrying step
        {2.f, 1, 0, 1.9f, false},
        {2.f, 1, 0, 2.1f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.timeToBack << " " << c.leaderLoad << " " << c.followerLoad);
        BotScene scene;
        Bot& bot = MakeBot(scene);
        bot.timeToBack = c.timeToBack;
        AntChild& follower = scene.AddFollower(scene.team(0), {0, 0, -1});
        scene.StartAll();
        scene.Load(bot, c.leaderLoad);
        scene.Load(follower, c.followerLoad);
        scene.Seconds(c.seconds);
        EXPECT_EQ(bot.isComeBackNest, c.home);
        EXPECT_EQ(bot.state == State::MOVING_TO_NEST, c.home);
    }
}

// The timed return's arrival picks a cube; that walk's own callback is dropped by the helper, so the
// leader stays MOVING_TO_SUGAR next to the cube until the re-target.
TEST(BotStateMachine, AfterATimedReturnTheNextWalkEndsWithoutGoingIdle) {
    BotScene scene;
    Bot& bot = MakeBot(scene, {0, 0, 0}, {-6, 0, 0});
    bot.timeToBack = 0.f;
    bot.changeSugarTime = 6.f;
    scene.StartAll();
    scene.Load(bot, 2);
    scene.Steps(1);
    ASSERT_EQ(bot.state, State::MOVING_TO_NEST);
    Sugar& cube = scene.AddCube({-6, 0, 6});

    scene.Seconds(5.f);
    EXPECT_EQ(scene.team(0).nest->sugarCount, 2);
    EXPECT_FALSE(bot.isComeBackNest);
    EXPECT_EQ(bot.state, State::MOVING_TO_SUGAR);
    EXPECT_EQ(bot.currentMoveToSugar.get(), &cube);
    EXPECT_FALSE(bot.navHelper->target);  // arrived
    EXPECT_LE(Distance(bot.transform(), cube.transform()), 1.05f);
    EXPECT_EQ(bot.history.back().state, State::MOVING_TO_SUGAR);

    // Nothing moves it on until the re-target, 6 s of MOVING_TO_SUGAR after the choice.
    const size_t searches = bot.searches.size();
    scene.Seconds(1.f);
    EXPECT_EQ(bot.searches.size(), searches);
    scene.Seconds(2.f);
    EXPECT_GT(bot.searches.size(), searches);
}

TEST(BotStateMachine, TimedReturnWithNoCubeOnTheFieldStaysHeadingHome) {
    BotScene scene;
    Bot& bot = MakeBot(scene, {0, 0, 0}, {-5, 0, 0});
    bot.timeToBack = 0.f;
    scene.StartAll();
    scene.Load(bot, 1);
    scene.Seconds(4.f);
    EXPECT_EQ(scene.team(0).nest->sugarCount, 1);
    EXPECT_FALSE(bot.isComeBackNest);
    EXPECT_EQ(bot.state, State::MOVING_TO_NEST);
    EXPECT_FALSE(bot.navHelper->target);
}

TEST(BotStateMachine, RetargetsEveryChangeSugarTimeOfWalkingToCubes) {
    BotScene scene;
    Bot& bot = MakeBot(scene);
    bot.changeSugarTime = 2.f;
    bot.SetSpeed(0.5f);
    for (int i = 0; i < 6; ++i) scene.AddCube({-20.f + 8.f * static_cast<float>(i), 0, 20});
    scene.StartAll();
    scene.Seconds(9.f);
    ASSERT_GE(bot.searches.size(), 5u);
    for (size_t i = 1; i < bot.searches.size(); ++i)
        EXPECT_NEAR(bot.searches[i] - bot.searches[i - 1], 2.f, 0.03f) << i;
    EXPECT_EQ(bot.state, State::MOVING_TO_SUGAR);
}

TEST(BotStateMachine, ChoosesAgainOnTheStepAfterItsCubeIsTaken) {
    BotScene scene;
    Bot& bot = MakeBot(scene);
    Sugar& a = scene.AddCube({15, 0, 15});
    Sugar& b = scene.AddCube({-15, 0, 15});
    auto& rival = scene.AddTeam<MainAnt>({20, 0, -20}, {22, 0, -22});
    scene.StartAll();
    scene.Seconds(1.f);
    ASSERT_EQ(bot.state, State::MOVING_TO_SUGAR);
    Sugar& chosen = bot.currentMoveToSugar.get() == &a ? a : b;
    Sugar& other = &chosen == &a ? b : a;
    const float counter = bot.changeSugarTimeCounter;

    // Someone else takes it, as a touch would.
    ASSERT_TRUE(rival.Ant::AddSugar(chosen, false));
    chosen.SetCanCollect(false);
    scene.Steps(1);
    EXPECT_EQ(bot.currentMoveToSugar.get(), &other);
    EXPECT_EQ(bot.navHelper->target.get(), &other.transform());
    EXPECT_EQ(bot.state, State::MOVING_TO_SUGAR);
    EXPECT_NEAR(bot.changeSugarTimeCounter, counter + 0.02f, 1e-4f);  // not reset by the new choice

    // With nothing left to choose, the walk and the state stay as they are.
    ASSERT_TRUE(rival.Ant::AddSugar(other, false));
    other.SetCanCollect(false);
    scene.Steps(5);
    EXPECT_EQ(bot.currentMoveToSugar.get(), &other);
    EXPECT_EQ(bot.state, State::MOVING_TO_SUGAR);
}

TEST(BotStateMachine, SearchesSkipCubesThatCannotBeCollected) {
    BotScene scene(3, false);
    Bot& bot = MakeBot(scene);
    Sugar& near = scene.AddCube({1, 0, 0});
    Sugar& hidden = scene.AddCube({2, 0, 0});
    Sugar& a = scene.AddCube({3, 0, 0});
    Sugar& tie = scene.AddCube({-3, 0, 0});
    scene.AddCube({0.5f, 0, 0}, /*field=*/false);  // not in the field's list
    near.SetCanCollect(false);                     // carried
    hidden.gameObject().SetActive(false);          // handed back, waiting
    EXPECT_EQ(bot.FindNearSugar(), &a);            // the first of equally near cubes
    for (int i = 0; i < 50; ++i) {
        Sugar* s = bot.FindRandomSugar();
        EXPECT_TRUE(s == &a || s == &tie);
    }
    a.SetCanCollect(false);
    tie.SetCanCollect(false);
    EXPECT_EQ(bot.FindNearSugar(), nullptr);
    EXPECT_EQ(bot.FindRandomSugar(), nullptr);
}

TEST(BotStateMachine, RandomChoiceReachesEveryCollectableCube) {
    BotScene scene(5, false);
    Bot& bot = MakeBot(scene);
    std::vector<Sugar*> cubes;
    for (int i = 0; i < 4; ++i) cubes.push_back(&scene.AddCube({static_cast<float>(i), 0, 3}));
    std::vector<int> hits(cubes.size(), 0);
    for (int i = 0; i < 400; ++i) {
        auto it = std::find(cubes.begin(), cubes.end(), bot.FindRandomSugar());
        ASSERT_NE(it, cubes.end());
        ++hits[static_cast<size_t>(it - cubes.begin())];
    }
    for (int h : hits) EXPECT_GT(h, 60);
}

// Any walk other than home ends the walk home: the flag must not outlive it.
TEST(BotStateMachine, AWalkElsewhereEndsHeadingHome) {
    BotScene scene;
    Bot& bot = MakeBot(scene);
    Sugar& cube = scene.AddCube({5, 0, 5});
    scene.StartAll();
    bot.MoveToNest();
    EXPECT_TRUE(bot.isComeBackNest);
    bot.MoveTo(&cube.transform(), NavTargetType::SUGAR);
    EXPECT_FALSE(bot.isComeBackNest);
    bot.MoveToNest();
    bot.StopWalk();
    EXPECT_FALSE(bot.isComeBackNest);
    EXPECT_FALSE(bot.navHelper->target);
}

}  // namespace
