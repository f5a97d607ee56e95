// The six strategies: when each goes home, the dumb bot's pauses, the harasher's chase.
#include <gtest/gtest.h>

#include <set>

#include "bot_scene.h"
#include "bots/builder_ant_main.h"
#include "bots/dumb_ant_main.h"
#include "bots/harasher_ant_main.h"
#include "bots/optimizer_ant_main.h"
#include "bots/random_builder_ant_main.h"

namespace {

// Replaces the whole level table, so call it before the match starts. The first number of entry i
// is the sugar needed to reach level i + 1: with {0, 5, 50} a level 1 nest needs 5 for level 2.
// The length of the list sets the top level.
void SetNestTable(BotScene& scene, std::vector<int> needs) {
    scene.catalogue->nestLevelDatas.clear();
    for (int n : needs) scene.catalogue->nestLevelDatas.push_back({n, 0});
}

// ---- builders

TEST(Builder, ThresholdIsTheTruncatedShareOfTheTeamCapacity) {
    struct Case {
        int followers;
        float percent;
        int expected;
    };
    // Each ant, leader included, holds 10. Three followers give 4 * 10 * 0.5 = 20, and two give 30
    // * 0.51 = 15.3, cut to 15. The last case depends on float arithmetic: 0.7f is slightly below
    // 0.7, and 20 * 0.7f rounds to 14 in float, while the same product kept in double would
    // truncate to 13.
    const Case cases[] = {{3, 0.5f, 20}, {2, 0.51f, 15}, {0, 1.f, 10}, {4, 0.3f, 15}, {1, 0.7f, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.followers << " x " << c.percent);
        BotScene scene(1, false);
        auto& bot = scene.AddTeam<BuilderAntMain>({0, 0, 0}, {5, 0, 0}, c.followers);
        bot.percentToBack = c.percent;
        EXPECT_EQ(bot.GetNumSugarNeedToBack(), c.expected);
    }
}

// Four ants at 10 each and a share of 0.5 make the threshold 20, so the two loads sit just below
// it and exactly on it. The followers carry everything, which shows that the rule counts the team
// and not the leader's own stack.
TEST(Builder, GoesHomeWhileIdleOnceTheTeamCarriesTheThreshold) {
    for (int carried : {19, 20}) {
        SCOPED_TRACE(carried);
        BotScene scene;
        auto& bot = scene.AddTeam<BuilderAntMain>({0, 0, 0}, {-8, 0, 0}, 3);
        bot.percentToBack = 0.5f;
        // A return timer this long cannot run out during the test, so any walk home comes from the
        // strategy's own rule.
        bot.timeToBack = 1000.f;
        scene.AddCube({8, 0, 8});
        scene.StartAll();
        auto& followers = bot.GetListAnts();
        scene.Load(*followers[0].get(), 10);
        scene.Load(*followers[1].get(), carried - 10);
        // The first step takes the leader from NONE to IDLE; the second makes the decision.
        scene.Steps(2);
        EXPECT_EQ(bot.totalTeamSugar, carried);
        if (carried >= 20) {
            EXPECT_TRUE(bot.isComeBackNest);
            // This way home leaves the state at IDLE, unlike the timed return, which sets
            // MOVING_TO_NEST. Ask isComeBackNest, not the state, whether a leader is heading home.
            EXPECT_EQ(bot.state, State::IDLE);
            EXPECT_EQ(bot.navHelper->currentTargetType, NavTargetType::NEST);
        } else {
            EXPECT_FALSE(bot.isComeBackNest);
            EXPECT_EQ(bot.state, State::MOVING_TO_SUGAR);
        }
    }
}

TEST(Builder, WaitsIdleWhileHeadingHomeAndCollectsAgainAfterDelivering) {
    BotScene scene;
    auto& bot = scene.AddTeam<BuilderAntMain>({0, 0, 0}, {-6, 0, 0});
    bot.percentToBack = 0.5f;
    bot.timeToBack = 1000.f;
    scene.AddCube({8, 0, 0});
    scene.StartAll();
    // The leader is alone, so the threshold is 10 * 0.5 = 5 and this load just meets it.
    scene.Load(bot, 5);
    scene.Seconds(0.5f);
    EXPECT_TRUE(bot.isComeBackNest);
    EXPECT_EQ(bot.state, State::IDLE);
    scene.Seconds(3.f);
    EXPECT_EQ(scene.team(0).nest->sugarCount, 5);
    // Delivering has to clear the heading-home flag as well as the load; otherwise the leader
    // would go on waiting in IDLE and not pick the cube.
    EXPECT_EQ(bot.state, State::MOVING_TO_SUGAR);
    EXPECT_EQ(bot.navHelper->currentTargetType, NavTargetType::SUGAR);
}

TEST(RandomBuilder, DrawsAThresholdFromOneBelowTheTeamCapacityAtEachDecision) {
    BotScene scene(11, false);
    auto& bot = scene.AddTeam<RandomBuilderAntMain>({0, 0, 0}, {5, 0, 0});
    std::set<int> seen;
    // The draw is from 1 to capacity - 1, here 1 to 9. With 400 draws, missing one of nine equally
    // likely values is practically impossible, so the set must end up with all nine.
    for (int i = 0; i < 400; ++i) {
        int n = bot.GetNumSugarNeedToBack();
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 9);
        seen.insert(n);
    }
    EXPECT_EQ(seen.size(), 9u);

    // Capacity 1 would make the range 1 to 0 and capacity 0 would make it 1 to -1. Both must still
    // give 1, since a threshold of 0 would be met by a team that carries nothing.
    scene.team(0).nest->sugarCapacity = 1;  // team capacity 1
    EXPECT_EQ(bot.GetNumSugarNeedToBack(), 1);
    scene.team(0).nest->sugarCapacity = 0;
    EXPECT_EQ(bot.GetNumSugarNeedToBack(), 1);
}

TEST(RandomBuilder, DrawsItsReturnTimerInWholeSecondsWhenItStarts) {
    std::set<float> seen;
    // The timer is drawn once per start, so each seed adds one sample and the loop needs a new
    // scene each time. Whole numbers this small are exact in float, which lets the set be compared
    // for equality.
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        BotScene scene(seed, false);
        auto& bot = scene.AddTeam<RandomBuilderAntMain>({0, 0, 0}, {5, 0, 0});
        bot.timeToBack = 100.f;  // the template's value is replaced
        scene.StartAll();
        seen.insert(bot.timeToBack);
    }
    EXPECT_EQ(seen, (std::set<float>{3, 4, 5, 6, 7, 8, 9}));
}

// ---- optimizer

TEST(Optimizer, TurnsHomeTheMomentTheTeamCarriesWhatTheNestNeeds) {
    BotScene scene;
    SetNestTable(scene, {0, 5, 50});
    auto& bot = scene.AddTeam<Recording<OptimizerAntMain>>({0, 0, 0}, {-8, 0, 0}, 2);
    bot.timeToBack = 1000.f;
    scene.AddCube({8, 0, 8});
    scene.StartAll();
    scene.Steps(3);
    ASSERT_EQ(bot.state, State::MOVING_TO_SUGAR);

    Ant& f0 = *bot.GetListAnts()[0].get();
    Ant& f1 = *bot.GetListAnts()[1].get();
    scene.Load(f0, 2);
    scene.Load(f1, 2);
    // The team carries 4 of the 5 needed, one short, so the walk to the cube goes on.
    EXPECT_EQ(bot.state, State::MOVING_TO_SUGAR);
    EXPECT_FALSE(bot.isComeBackNest);
    scene.Load(f1, 1);  // 5, nobody full
    // No step runs between the load and this check: the decision is made while the sugar is being
    // added, not at the next idle moment. Code that adds sugar to an ant of this team must expect
    // its leader's state and target to change during the call.
    EXPECT_EQ(bot.state, State::MOVING_TO_NEST);
    EXPECT_TRUE(bot.isComeBackNest);
    EXPECT_EQ(bot.navHelper->currentTargetType, NavTargetType::NEST);

    // Home: the team delivers, the nest levels up, and the arrival sets it idle to collect again.
    const size_t before = bot.history.size();
    scene.Seconds(4.f);
    // The 5 delivered pay for level 2. The next level needs 50, so the emptied team has no reason
    // to turn back and the leader collects again.
    EXPECT_EQ(scene.team(0).nest->level, 2);
    EXPECT_EQ(bot.totalTeamSugar, 0);
    const std::vector<State> states = bot.States();
    const std::vector<State> after(states.begin() + static_cast<std::ptrdiff_t>(before), states.end());
    EXPECT_EQ(after, (std::vector<State>{State::IDLE, State::MOVING_TO_SUGAR}));
}

TEST(Optimizer, AtTheTopNestLevelGoesHomeOnlyWithAFullStackOfItsOwn) {
    BotScene scene;
    SetNestTable(scene, {0, 5});
    auto& bot = scene.AddTeam<OptimizerAntMain>({0, 0, 0}, {-8, 0, 0}, 2);
    bot.timeToBack = 1000.f;
    scene.team(0).nest->level = 2;  // the table's last level
    scene.AddCube({8, 0, 8});
    scene.StartAll();
    scene.Steps(3);
    // With no next level there is no need to compare the load with, so the rule changes from the
    // team's total to the leader's own stack.
    EXPECT_EQ(scene.team(0).nest->GetNextLevelSugarNeed(), Nest::kNoNextLevel);
    scene.Load(*bot.GetListAnts()[0].get(), 10);
    scene.Load(*bot.GetListAnts()[1].get(), 10);
    // The team now holds 29 of 30 and still stays out, because the leader has 9 of its 10. One
    // more piece on the leader is what sends it home.
    scene.Load(bot, 9);
    scene.Steps(3);
    EXPECT_FALSE(bot.isComeBackNest);
    scene.Load(bot, 1);
    EXPECT_TRUE(bot.isComeBackNest);
    EXPECT_EQ(bot.state, State::MOVING_TO_NEST);
}

TEST(Optimizer, CountsWhatTheNestStillMissesForItsNextLevel) {
    BotScene scene;
    SetNestTable(scene, {0, 5, 50});
    auto& bot = scene.AddTeam<OptimizerAntMain>({0, 0, 0}, {-8, 0, 0});
    bot.timeToBack = 1000.f;
    // Two of the 5 for the next level are already in the nest, so 3 are missing. A load of 2 falls
    // short and the third piece meets the need.
    scene.team(0).nest->sugarCountToNextLevel = 2;
    scene.StartAll();
    scene.Steps(2);
    ASSERT_EQ(bot.state, State::IDLE);  // no cube to walk to
    EXPECT_FALSE(bot.CheckAndGoNest());
    scene.Load(bot, 2);
    EXPECT_FALSE(bot.EnoughToUpgrade());
    EXPECT_FALSE(bot.isComeBackNest);
    scene.Load(bot, 1);
    // The same immediate turn for home works from IDLE, not just in the middle of a walk to a
    // cube.
    EXPECT_TRUE(bot.EnoughToUpgrade());
    EXPECT_TRUE(bot.isComeBackNest);
    EXPECT_EQ(bot.state, State::MOVING_TO_NEST);
}

// ---- dumb

// With one cube just out of reach, every walk ends on the next step: the pauses alone remain.
TEST(Dumb, PausesLastTwoThenOneSecondAsTheTargetlessTimeAddsUp) {
    BotScene scene;
    auto& bot = scene.AddTeam<Recording<DumbAntMain>>({0, 0, 0}, {-8, 0, 0});
    bot.timeToBack = 1000.f;
    scene.AddCube({0.8f, 0, 0});
    scene.StartAll();
    // The five pauses checked add up to 8 s; the rest leaves room for the short walks between
    // them.
    scene.Seconds(9.5f);
    std::vector<float> pauses;
    float idleSince = -1;
    for (const auto& e : bot.history) {
        // A walk is paired with the latest IDLE before it, and clearing idleSince afterwards stops
        // one pause from being counted twice.
        if (e.state == State::IDLE) idleSince = e.time;
        else if (e.state == State::MOVING_TO_SUGAR && idleSince >= 0) {
            pauses.push_back(e.time - idleSince);
            idleSince = -1;
        }
    }
    ASSERT_GE(pauses.size(), 5u);
    const float expected[] = {2.f, 1.f, 2.f, 1.f, 2.f};
    // The tolerance allows for about three steps of 0.02 s around each change of state.
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(pauses[i], expected[i], 0.07f) << i;
    EXPECT_EQ(bot.totalSugar, 0);
}

TEST(Dumb, StandsStillDuringItsPause) {
    BotScene scene;
    auto& bot = scene.AddTeam<DumbAntMain>({0, 0, 0}, {-8, 0, 0});
    scene.AddCube({6, 0, 0});
    scene.StartAll();
    // The first pause lasts 2 s, so 1.5 s falls inside it and the further 0.7 s ends just after
    // it.
    scene.Seconds(1.5f);
    EXPECT_EQ(bot.state, State::IDLE);
    EXPECT_FALSE(bot.navHelper->target);
    const glm::vec3 p = bot.transform().position();
    EXPECT_LT(glm::length(glm::vec2(p.x, p.z)), 1e-4f);
    scene.Seconds(0.7f);
    EXPECT_EQ(bot.state, State::MOVING_TO_SUGAR);
}

TEST(Dumb, AfterThePauseGoesHomeWhenItsOwnStackIsFull) {
    for (int load : {9, 10}) {
        SCOPED_TRACE(load);
        BotScene scene;
        auto& bot = scene.AddTeam<DumbAntMain>({0, 0, 0}, {-8, 0, 0});
        bot.timeToBack = 1000.f;
        scene.AddCube({6, 0, 6});
        scene.StartAll();
        scene.Load(bot, load);
        scene.Seconds(2.1f);
        // The choice between home and a cube waits for the 2 s pause to end. As with the builders,
        // this walk home is shown by the flag while the state stays IDLE.
        EXPECT_EQ(bot.isComeBackNest, load == 10);
        EXPECT_EQ(bot.state, load == 10 ? State::IDLE : State::MOVING_TO_SUGAR);
    }
}

TEST(Dumb, TouchingTheChosenCubeStartsAPauseWhetherOrNotItIsTaken) {
    for (bool full : {false, true}) {
        SCOPED_TRACE(full);
        BotScene scene;
        auto& bot = scene.AddTeam<DumbAntMain>({0, 0, 0}, {-8, 0, 0});
        bot.timeToBack = 1000.f;
        // About 17 units away, the cube is too far to be reached in 2.2 s, so the direct AddSugar
        // call below is the first touch.
        Sugar& cube = scene.AddCube({12, 0, 12});
        scene.StartAll();
        scene.Seconds(2.2f);
        ASSERT_EQ(bot.state, State::MOVING_TO_SUGAR);
        ASSERT_EQ(bot.currentMoveToSugar.get(), &cube);
        if (full) scene.Load(bot, 10);
        // A full leader refuses the cube, yet the pause must start in both cases. Tying it to a
        // successful pickup would break the full case.
        EXPECT_EQ(bot.AddSugar(cube, false), !full);
        EXPECT_EQ(bot.state, State::IDLE);
        EXPECT_EQ(bot.timeInCurrentState, 0.f);
        scene.Steps(2);
        EXPECT_FALSE(bot.navHelper->target);
        EXPECT_EQ(bot.state, State::IDLE);
    }
}

// A pause on the way home ends that walk; the bot must still be able to head home afterwards.
TEST(Dumb, APauseOnTheWayHomeDoesNotLeaveItUnableToGoHome) {
    BotScene scene;
    auto& bot = scene.AddTeam<DumbAntMain>({0, 0, 0}, {-12, 0, 0});
    bot.timeToBack = 1000.f;
    Sugar& cube = scene.AddCube({-4, 0, 4});
    scene.StartAll();
    scene.Load(bot, 10);
    // The bot is still in its opening pause and has chosen nothing, so the chosen cube is set by
    // hand; a touch starts a pause when it is the chosen cube.
    bot.currentMoveToSugar.Reset(&cube);
    bot.MoveToNest();
    ASSERT_TRUE(bot.isComeBackNest);
    // On the way it brushes past the cube it last chose: full, so it cannot take it, but it stops.
    EXPECT_FALSE(bot.AddSugar(cube, false));
    scene.Steps(1);
    EXPECT_FALSE(bot.navHelper->target);
    // The pause drops the target, so the flag has to go with it. If it stayed set, the bot would
    // count as heading home without walking there.
    EXPECT_FALSE(bot.isComeBackNest);
    scene.Seconds(2.1f);
    EXPECT_TRUE(bot.isComeBackNest);
    scene.Seconds(5.f);
    EXPECT_EQ(scene.team(0).nest->sugarCount, 10);
}

// ---- harasher

struct HarasherField {
    // The pointers own nothing: they refer to leaders added to this scene and are valid as long as
    // it lives.
    BotScene scene;
    MainAnt* player = nullptr;
    MainAnt* sameSize = nullptr;
    MainAnt* emptyHanded = nullptr;
    MainAnt* weak = nullptr;
    HarasherAntMain* harasher = nullptr;

    // Teams in match order: player (2 followers), a bot with 2, a bot with 1 carrying nothing, a bot
    // with 1 carrying, the harasher with 2.
    HarasherField() {
        // The order of these calls fixes the indexes the tests use: team(2) is emptyHanded,
        // team(3) is weak and team(4) is the harasher.
        player = &scene.AddTeam<MainAnt>({-15, 0, -15}, {-18, 0, -18}, 2);
        sameSize = &scene.AddTeam<MainAnt>({15, 0, -15}, {18, 0, -18}, 2);
        emptyHanded = &scene.AddTeam<MainAnt>({-15, 0, 15}, {-18, 0, 18}, 1);
        weak = &scene.AddTeam<MainAnt>({8, 0, 0}, {15, 0, 15}, 1);
        harasher = &scene.AddTeam<HarasherAntMain>({0, 0, 0}, {-6, 0, 0}, 2);
        scene.StartAll();
        // Each unsuitable team fails for one reason: player and sameSize carry sugar but are as
        // big as the harasher's team, while emptyHanded is smaller but has nothing to steal. That
        // leaves weak, with 3.
        scene.Load(*player, 2);
        scene.Load(*sameSize, 2);
        scene.Load(*weak, 3);
    }
};

TEST(Harasher, PicksTheFirstSmallerTeamWhoseLeaderCarries) {
    HarasherField f;
    EXPECT_EQ(f.harasher->FindWeakTeam(), &f.scene.team(3));
    f.weak->ReleaseToNest(*f.scene.team(3).nest);
    EXPECT_EQ(f.harasher->FindWeakTeam(), nullptr);
    f.scene.Load(*f.emptyHanded, 1);
    EXPECT_EQ(f.harasher->FindWeakTeam(), &f.scene.team(2));
    f.scene.team(2).Complete();  // off the field
    EXPECT_EQ(f.harasher->FindWeakTeam(), nullptr);
}

TEST(Harasher, ChasesTheVictimsLeaderAndFollowsItAsItMoves) {
    HarasherField f;
    f.scene.AddCube({-10, 0, 10});
    f.scene.Steps(2);
    EXPECT_EQ(f.harasher->attackTeam, &f.scene.team(3));
    EXPECT_EQ(f.harasher->state, State::ATTACK);
    f.scene.Seconds(3.f);
    EXPECT_LE(Vec::Distance(f.harasher->transform().position(), f.weak->transform().position()), 2.1f);
    EXPECT_EQ(f.harasher->navHelper->currentTargetType, NavTargetType::ANT);

    // The victim jumps 8 units at once. The chase has to aim at its current position, since a
    // point stored at the start would leave the harasher far outside the 2.1 allowed.
    f.weak->transform().SetPosition({8, 0, -8});
    f.scene.Seconds(3.f);
    EXPECT_LE(Vec::Distance(f.harasher->transform().position(), f.weak->transform().position()), 2.1f);
    EXPECT_EQ(f.harasher->state, State::ATTACK);
}

TEST(Harasher, ReturnsToCollectingWhenTheVictimDeliversAndKeepsItInMind) {
    HarasherField f;
    f.scene.AddCube({-10, 0, 10});
    f.scene.Steps(2);
    ASSERT_EQ(f.harasher->state, State::ATTACK);
    f.weak->ReleaseToNest(*f.scene.team(3).nest);
    f.scene.Steps(2);
    EXPECT_EQ(f.harasher->state, State::MOVING_TO_SUGAR);
    // A set attackTeam does not mean that a chase is on; the state tells that.
    EXPECT_EQ(f.harasher->attackTeam, &f.scene.team(3));

    // Once its whole team is full it goes home at its next decision and forgets the victim.
    f.scene.Load(*f.harasher, 10);
    for (const auto& ant : f.harasher->GetListAnts()) f.scene.Load(*ant.get(), 10);
    ASSERT_TRUE(f.harasher->isTeamFullSugar);
    // While collecting, a full team is noticed at the next decision and not at once, so the wait
    // allows time for the current walk to end.
    ASSERT_TRUE(f.scene.RunUntil([&] { return f.harasher->isComeBackNest; }, 8.f));
    EXPECT_EQ(f.harasher->attackTeam, nullptr);
    EXPECT_EQ(f.harasher->state, State::IDLE);
}

TEST(Harasher, AFullTeamBreaksOffTheChaseForHome) {
    HarasherField f;
    f.scene.Steps(2);
    ASSERT_EQ(f.harasher->state, State::ATTACK);
    f.scene.Load(*f.harasher, 10);
    for (const auto& ant : f.harasher->GetListAnts()) f.scene.Load(*ant.get(), 10);
    // During a chase the full team is noticed on the very next step, unlike while collecting. The
    // flag and target change first, and the state follows one step later.
    f.scene.Steps(1);
    EXPECT_TRUE(f.harasher->isComeBackNest);
    EXPECT_EQ(f.harasher->attackTeam, nullptr);
    EXPECT_EQ(f.harasher->navHelper->currentTargetType, NavTargetType::NEST);
    f.scene.Steps(1);
    EXPECT_EQ(f.harasher->state, State::IDLE);
    f.scene.Seconds(4.f);
    // All three ants deliver their 10, so the followers must reach the nest as well as the leader.
    EXPECT_EQ(f.scene.team(4).nest->sugarCount, 30);
    EXPECT_FALSE(f.harasher->isComeBackNest);
}

TEST(Harasher, NeverGoesHomeWhileAnyOfItsAntsHasRoom) {
    BotScene scene;
    auto& bot = scene.AddTeam<HarasherAntMain>({0, 0, 0}, {-8, 0, 0}, 1);
    bot.timeToBack = 0.f;  // it has no return timer
    scene.StartAll();
    scene.Load(bot, 10);
    // The team holds 19 of 20 and the field has no cubes, so it stays one piece short for the
    // whole run.
    scene.Load(*bot.GetListAnts()[0].get(), 9);
    for (int i = 0; i < 30; ++i) {
        scene.Seconds(1.f);
        ASSERT_FALSE(bot.isComeBackNest) << i;
    }
    EXPECT_EQ(scene.team(0).nest->sugarCount, 0);
    EXPECT_EQ(bot.timeInCurrentState, 0.f);  // it runs no shared step
}

// The chase makes the contact through which the bigger team steals.
TEST(Harasher, ItsChaseEndsInTheft) {
    HarasherField f;
    f.scene.Steps(2);
    ASSERT_EQ(f.harasher->state, State::ATTACK);
    f.scene.Seconds(4.f);
    // Two of the victim's 3 pieces change hands, leaving 1. The two totals still add up to 3, so
    // theft moves sugar without creating or losing any.
    EXPECT_EQ(f.scene.Count("theft"), 2);
    EXPECT_EQ(f.harasher->totalTeamSugar, 2);
    EXPECT_EQ(f.weak->totalTeamSugar, 1);
}

}  // namespace
