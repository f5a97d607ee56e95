// The team leader: hand-off to the emptiest follower, team figures, heavy speed, release at the nest.
#include <gtest/gtest.h>

#include <set>

#include "ants/ant_scene.h"
#include "ants/my_main_ant.h"
#include "startup/scene_controller.h"
#include "platform/ui/line_renderer.h"
#include "platform/ui/text_mesh_3d.h"

namespace {

// Followers hold 3, 1 and 1, so the second and third tie for emptiest and the one listed first
// wins. The leader is at its capacity of ten, which is what sends the cube onwards.
TEST(TeamLeader, AFullLeaderHandsTheCubeToTheFirstOfItsEmptiestFollowers) {
    AntScene scene;
    scene.MakeTeam();
    scene.Step();
    AntChild& f1 = scene.AddFollower({1, 0, 1});
    AntChild& f2 = scene.AddFollower({-1, 0, 1});
    AntChild& f3 = scene.AddFollower({0, 0, -1});
    scene.Load(f1, 3);
    scene.Load(f2, 1);
    scene.Load(f3, 1);
    scene.Load(*scene.leader, 10);

    Sugar& s = scene.MakeCube({0, 0, 0});
    EXPECT_TRUE(scene.leader->AddSugar(s, true));
    EXPECT_EQ(f2.totalSugar, 2);
    EXPECT_EQ(f1.totalSugar, 3);
    EXPECT_EQ(f3.totalSugar, 1);
    // The hand-off snaps the cube onto the follower at once.
    EXPECT_EQ(s.transform().parent(), f2.sugarHolder.get());
    // The follower already held one cube, so this is the height of the second place in its stack.
    EXPECT_NEAR(s.transform().localPosition().y, 0.1f, 1e-6f);
    // 10 on the leader plus 3, 2 and 1 on the followers; the team total includes the handed-on
    // cube as soon as AddSugar returns.
    EXPECT_EQ(scene.leader->totalTeamSugar, 16);
    EXPECT_FLOAT_EQ(scene.leader->speed, 3.5f);
}

// Leader and follower hold ten each, so there is nowhere to put another cube. A refusal must leave
// the cube untouched: still collectable, shadow shown, collider on and no parent. Otherwise it
// would lie on the field where no ant could pick it up.
TEST(TeamLeader, AFullTeamRefusesAndTheCubeStaysCollectable) {
    AntScene scene;
    scene.MakeTeam();
    scene.Step();
    AntChild& f = scene.AddFollower({1, 0, 1});
    scene.Load(f, 10);
    scene.Load(*scene.leader, 10);
    EXPECT_TRUE(scene.leader->isTeamFullSugar);

    Sugar& s = scene.MakeCube({0.3f, 0, 0});
    scene.FixedSteps(3);  // the leader's body overlaps it: the contact offers it
    EXPECT_TRUE(s.canCollect);
    EXPECT_TRUE(s.shadow->activeSelf());
    EXPECT_TRUE(s._collisionCollider->enabled());
    EXPECT_EQ(s.transform().parent(), nullptr);
    EXPECT_EQ(scene.leader->totalTeamSugar, 20);
}

// Capacity is ten per member, so two followers raise it from 10 to 30. The full flag is stored,
// not worked out on reading: it changes when a load changes, and so stays true at 10 of 30 until
// the next cube arrives.
TEST(TeamLeader, TeamTotalsAndFullFlagFollowEveryMember) {
    AntScene scene;
    scene.MakeTeam();
    scene.Step();
    MainAnt& leader = *scene.leader;
    EXPECT_EQ(leader.GetTotalTeamCap(), 10);
    scene.Load(leader, 10);
    EXPECT_TRUE(leader.isTeamFullSugar);  // no followers: full exactly when the leader is

    AntChild& f1 = scene.AddFollower({1, 0, 1});
    AntChild& f2 = scene.AddFollower({-1, 0, 1});
    EXPECT_EQ(leader.GetAntChildCount(), 2);
    EXPECT_EQ(leader.GetTotalTeamCap(), 30);
    EXPECT_TRUE(leader.isTeamFullSugar);  // joining does not recompute

    scene.Load(f1, 4);
    EXPECT_EQ(leader.totalTeamSugar, 14);
    // This load recomputed the flag: 14 of 30 is not full.
    EXPECT_FALSE(leader.isTeamFullSugar);
    scene.Load(f1, 6);
    scene.Load(f2, 10);
    EXPECT_EQ(leader.totalTeamSugar, 30);
    EXPECT_TRUE(leader.isTeamFullSugar);
    EXPECT_EQ(leader.GetTotalTeamSugar(), 30);

    leader.AddAnt(f1);  // listed once only
    EXPECT_EQ(leader.GetAntChildCount(), 2);
}

// Loading a follower must also refresh the leader's label: 2 + 3 gives 5, where the leader's own
// load would give 3.
TEST(TeamLeader, TheLabelShowsTheTeamTotal) {
    AntScene scene;
    scene.MakeTeam();
    GameObject& label = Engine::Get().CreateObject("Label", &scene.leader->transform());
    scene.leader->totalSugarText.Reset(&label.AddComponent<TextMesh3D>());
    scene.Step();
    AntChild& f = scene.AddFollower({1, 0, 1});
    scene.Load(f, 2);
    scene.Load(*scene.leader, 3);
    EXPECT_EQ(scene.leader->totalSugarText->text, "5");
    EXPECT_TRUE(scene.leader->totalSugarText->enabled);
}

TEST(TeamLeader, AnEmptyHandedTeamShowsNoZeroAndAFullOneItsTag) {
    AntScene scene;
    scene.MakeTeam();
    MainAnt& leader = *scene.leader;
    GameObject& label = Engine::Get().CreateObject("Label", &leader.transform());
    leader.totalSugarText.Reset(&label.AddComponent<TextMesh3D>());
    GameObject& tag = Engine::Get().CreateObject("FullTag", &label.transform());
    leader.fullTag.Reset(&tag.AddComponent<TextMesh3D>());
    scene.Step();
    scene.Load(leader, 4);
    EXPECT_TRUE(leader.totalSugarText->enabled);
    EXPECT_FALSE(leader.fullTag->enabled);
    // Ten more are offered to a leader holding four, but it stops at ten. With no followers, a
    // full leader means a full team.
    scene.Load(leader, 10);
    EXPECT_TRUE(leader.fullTag->enabled) << "the whole team carries all it can";
    leader.ReleaseToNest(*scene.nest);
    // The rule still writes the total; the label only stops drawing it.
    EXPECT_EQ(leader.totalSugarText->text, "0");
    EXPECT_FALSE(leader.totalSugarText->enabled);
    EXPECT_FALSE(leader.fullTag->enabled);
}

// The leader accepts a cube while it holds less than ten, without counting the new cube's worth.
// At 9 it takes a cube worth 2, reaches 11 and slows from 3.5 to 3. Losing cubes does not undo
// that; a release at the nest does.
TEST(TeamLeader, HeavyAboveCapacityUntilTheNextRelease) {
    AntScene scene;
    scene.MakeTeam();
    scene.Step();
    MainAnt& leader = *scene.leader;
    AntChild& f = scene.AddFollower({1, 0, 1});
    scene.Load(leader, 9);
    EXPECT_FLOAT_EQ(leader.speed, 3.5f);
    ASSERT_TRUE(leader.AddSugar(scene.MakeCube({0, 0, 0}, 2), false));
    EXPECT_EQ(leader.totalSugar, 11);
    EXPECT_FLOAT_EQ(leader.speed, 3.f);

    // A thief taking cubes does not restore the speed.
    Sugar* top = leader.GetListSugars().back().get();
    // The receiver takes the cube before the carrier lets go, so a refusal would leave it where it
    // was.
    ASSERT_TRUE(f.AddSugar(*top, true));
    leader.LostSugar(*top);
    EXPECT_EQ(leader.totalSugar, 9);
    EXPECT_FLOAT_EQ(leader.speed, 3.f);

    // The 2 moved to the follower still belong to the team: 9 + 2 are delivered.
    EXPECT_EQ(leader.ReleaseToNest(*scene.nest), 11);
    EXPECT_FLOAT_EQ(leader.speed, 3.5f);
    EXPECT_EQ(leader.totalTeamSugar, 0);

    leader.SetSpeed(3.f);
    EXPECT_EQ(leader.ReleaseToNest(*scene.nest), 0);  // empty-handed still resets the speed
    EXPECT_FLOAT_EQ(leader.speed, 3.5f);
}

// Cubes worth one bring the leader to exactly ten, where it stops accepting, so it cannot pass its
// capacity. Going over takes a cube worth two or more.
TEST(TeamLeader, CubesWorthOneNeverMakeTheLeaderHeavy) {
    AntScene scene;
    scene.MakeTeam();
    scene.Step();
    scene.Load(*scene.leader, 12);
    EXPECT_EQ(scene.leader->totalSugar, 10);
    EXPECT_FLOAT_EQ(scene.leader->speed, 3.5f);
}

// Release goes through the team's list, not by distance to the nest: the follower at (-10, 0, -10)
// is emptied along with the others, for 4 + 2 + 3 = 9.
TEST(TeamLeader, ReleaseEmptiesEveryFollowerWhereverItStands) {
    AntScene scene;
    scene.MakeTeam();
    scene.Step();
    AntChild& far = scene.AddFollower({-10, 0, -10});
    AntChild& near = scene.AddFollower({1, 0, 1});
    scene.Load(far, 4);
    scene.Load(near, 2);
    scene.Load(*scene.leader, 3);
    EXPECT_EQ(scene.leader->ReleaseToNest(*scene.nest), 9);
    EXPECT_EQ(far.totalSugar, 0);
    EXPECT_EQ(near.totalSugar, 0);
    EXPECT_EQ(scene.leader->totalTeamSugar, 0);
    EXPECT_FALSE(scene.leader->isTeamFullSugar);
}

TEST(TeamLeader, FormationSlotsAreDrawnFromTheLeadersOwn) {
    AntScene scene;
    scene.MakeTeam();
    std::set<Transform*> seen;
    for (int i = 0; i < 60; ++i) {
        Transform* slot = scene.leader->GetChildTarget();
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->parent(), &scene.leader->transform());
        seen.insert(slot);
    }
    // The set drops repeats, so equal sizes mean that the sixty draws reached every slot.
    // Followers would crowd together if some slots were never handed out.
    EXPECT_EQ(seen.size(), scene.leader->childTargets.size());
}

// The team is put together by hand because the line must be attached to the leader before its
// first frame.
TEST(TeamLeader, PlayersLeaderDrawsAFlatGuideLineToItsNestEvenBeforePlay) {
    AntScene scene;
    scene.match->running = false;
    GameObject& lineGo = Engine::Get().CreateObject("Line");
    auto& line = lineGo.AddComponent<LineRenderer>();
    MyMainAnt& leader = AntScene::MakeLeader<MyMainAnt>({0, 0, 0});
    // Parented on purpose, so that the check for detaching has something to prove.
    lineGo.transform().SetParent(&leader.transform(), true);
    leader.lineToNest.Reset(&line);
    auto t = std::make_unique<Team>(Faction::TEAM_1);
    scene.team = t.get();
    // The match now owns the team. The raw pointer kept in scene.team stays valid, because moving
    // a unique_ptr does not move the object it points to.
    scene.match->teams.push_back(std::move(t));
    scene.nest = &scene.MakeNest<Nest>({5, 0.7f, -3});
    scene.team->mainAnt.Reset(&leader);
    scene.team->nest.Reset(scene.nest);
    leader.SetTeam(*scene.team);
    scene.Step();

    EXPECT_EQ(lineGo.transform().parent(), nullptr);  // detached so it neither moves nor turns with the ant
    leader.transform().SetPosition({1, 0.4f, 2});
    scene.Step();
    ASSERT_EQ(line.positionCount(), 2);
    // Both ends are laid flat at height 0, although the leader stands at 0.4 and the nest at 0.7.
    // The first point follows the leader's new position each frame.
    EXPECT_EQ(line.GetPosition(0), glm::vec3(1, 0, 2));
    EXPECT_EQ(line.GetPosition(1), glm::vec3(5, 0, -3));
}

// The canvas exists and is awake before the leader is made, so the leader can reach the notice.
// Notice and speed part ways here: the notice follows the load at once, while the speed recovers
// at the nest.
TEST(TeamLeader, PlayersLeaderShowsTheTooHeavyNoticeWhileAboveCapacity) {
    AntScene scene;
    GameObject& canvasGo = Engine::Get().CreateObject("GameCanvas");
    GameCanvas& canvas = canvasGo.AddComponent<GameCanvas>();
    GameObject& notice = Engine::Get().CreateObject("TooHeavy", &canvasGo.transform());
    notice.SetActive(false);
    canvas.tooHeavyText.Reset(&notice);
    Engine::Get().FlushAwake();
    MyMainAnt& leader = scene.MakeTeam<MyMainAnt>();
    scene.Step();
    scene.Load(leader, 9);
    EXPECT_FALSE(notice.activeSelf());
    // 9 + 3 = 12, over the capacity of ten. Handing this one cube on brings the leader back to 9
    // and clears the heavy state.
    ASSERT_TRUE(leader.AddSugar(scene.MakeCube({0, 0, 0}, 3), false));
    EXPECT_TRUE(leader.isHeavyState);
    EXPECT_TRUE(notice.activeSelf());
    AntChild& f = scene.AddFollower({1, 0, 1});
    Sugar* top = leader.GetListSugars().back().get();
    ASSERT_TRUE(f.AddSugar(*top, true));
    leader.LostSugar(*top);
    EXPECT_EQ(leader.totalSugar, 9);
    EXPECT_FALSE(leader.isHeavyState);
    EXPECT_FALSE(notice.activeSelf());
    EXPECT_FLOAT_EQ(leader.speed, 3.f);  // the speed waits for the nest
}

}  // namespace
