// The scripted player: it steers only through the joystick, collects, goes home, and wins level 1.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ants/ant_scene.h"
#include "ants/autopilot.h"
#include "ants/move_script.h"
#include "ants/my_main_ant.h"
#include "app/save_controller.h"
#include "match/game_controller.h"
#include "colony/match_events.h"
#include "platform/core/log.h"
#include "platform/input/joystick.h"
#include "platform/storage/settings_store.h"
#include "scenes/match_runner.h"
#include "support/match_world.h"

namespace {

// Match scene with a joystick, a player leader that carries a MoveScript, and an Autopilot. One
// step has already run when the tests place their cubes, so the pilot must react to a layout that
// changes under it.
struct Pilot {
    AntScene scene;
    Joystick* joystick = nullptr;
    MyMainAnt* leader = nullptr;
    Autopilot* pilot = nullptr;

    Pilot() {
        // Filled before MakeTeam so that the table is in place when the nest is created and given
        // its team.
        scene.catalogue->nestLevelDatas = {{0, 0}, {100, 0}};
        GameObject& j = Engine::Get().CreateObject("Joystick");
        joystick = &j.AddComponent<Joystick>();
        Engine::Get().FlushAwake();
        // The prepare hook runs before SetTeam, so the MoveScript is attached and awake by the
        // time the leader joins its team.
        leader = &scene.MakeTeam<MyMainAnt>({0, 0, 0}, {-6, 0, -6}, [](MyMainAnt& l) {
            l.gameObject().AddComponent<MoveScript>().mainAnt.Reset(&l);
            Engine::Get().FlushAwake();
        });
        GameObject& p = Engine::Get().CreateObject("Autopilot");
        pilot = &p.AddComponent<Autopilot>();
        Engine::Get().FlushAwake();
        scene.Step();
    }
};

TEST(Autopilot, HoldsTheJoystickTowardTheNearestReadyCube) {
    Pilot p;
    // This cube is 5 units away and the next one 3, so the one at z 3 must win. The cube at z 1 is
    // nearer still but is not ready.
    p.scene.MakeCube({5, 0, 0});
    Sugar& nearCube = p.scene.MakeCube({0, 0, 3});
    Sugar& fresh = p.scene.MakeCube({0, 0, 1});
    fresh.isReady = false;  // too young to be taken: a person would not count on it
    p.scene.FixedSteps(2);
    ASSERT_TRUE(p.joystick->hasOverride());
    EXPECT_EQ(p.pilot->destination(), nearCube.transform().position());
    // The chosen cube lies straight along positive z from the leader, so the stick is fully up
    // with no sideways part.
    EXPECT_NEAR(p.joystick->Vertical(), 1.f, 1e-3f);
    EXPECT_NEAR(p.joystick->Horizontal(), 0.f, 1e-3f);
}

TEST(Autopilot, CollectsAndDeliversThroughTheJoystickAlone) {
    Pilot p;
    // Six cubes in a row at z 4, 0.8 apart, from x -1 to x 3.
    for (int i = 0; i < 6; ++i) p.scene.MakeCube({-1.f + 0.8f * static_cast<float>(i), 0, 4.f});
    p.scene.Advance(15.0);
    // Handed-back cubes come back on the map, so the count can pass the six laid out.
    EXPECT_GE(p.scene.nest->GetSugarCount(), 6);
}

TEST(Autopilot, GoesHomeWhenTheTeamIsFull) {
    Pilot p;
    // Ten cubes worth 1 leave no room, so the ready cube placed next must not draw the pilot away
    // from the nest.
    p.scene.Load(*p.leader, 10);
    p.scene.MakeCube({3, 0, 3});
    p.scene.FixedSteps(2);
    EXPECT_TRUE(p.pilot->headingHome());
    EXPECT_EQ(p.pilot->destination(), p.scene.nest->transform().position());
}

TEST(Autopilot, LetsGoWhilePlayIsHeld) {
    Pilot p;
    p.scene.MakeCube({3, 0, 3});
    p.scene.FixedSteps(2);
    // Shows that the stick was held first, so the release checked below comes from the match being
    // stopped.
    ASSERT_TRUE(p.joystick->hasOverride());
    p.scene.match->running = false;
    p.scene.FixedSteps(1);
    EXPECT_FALSE(p.joystick->hasOverride());
}

TEST(Autopilot, WinsLevelOneAgainstTheLevelOneBot) {
    int wins = 0, played = 0;
    LogCapture quiet;  // the services' stand-ins log every level event
    Log::SetConsoleEnabled(false);
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        MatchWorld match;
        ASSERT_TRUE(match.Load(1, seed)) << "seed " << seed;
        bool ended = match.runner.PlayToEnd(600.0);
        GameController* gc = GameController::Instance();
        ASSERT_NE(gc, nullptr);
        // A match that does not end in the time given to PlayToEnd counts as played but not as
        // won, so a stalled pilot lowers the score.
        ++played;
        // With one bot the player cannot lose; winning means reaching the total first.
        if (ended && gc->result().won && gc->result().playerRank == 1) ++wins;
        // Setting this environment variable prints one result line per seed; a sugar count of -1
        // marks a team without a nest.
        if (std::getenv("SC_AUTOPILOT_TRACE")) {
            std::string line;
            for (auto& t : gc->teams) line += fmt::format(" {}={}", FactionName(t->faction), t->nest ? t->nest->GetSugarCount() : -1);
            fmt::print("seed {} ended {} won {} rank {} play {:.1f}s winScore {}{}\n", seed, ended, gc->result().won,
                       gc->result().playerRank, gc->result().playSeconds, gc->winScore, line);
        }
    }
    Log::SetConsoleEnabled(true);
    // One of the ten seeds may fail.
    EXPECT_GE(wins, 9) << wins << " of " << played;
}

}  // namespace
