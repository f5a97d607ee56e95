// Followers walk to their leader's formation slots, whether or not the match runs.
#include <gtest/gtest.h>

#include "ants/ant_scene.h"

namespace {

float DistanceToSlot(const AntChild& ant) {
    return Vec::Distance(ant.transform().position(), ant.target->position());
}

TEST(Follower, WalksToItsSlotAndStandsThereWhileTheMatchIsHeld) {
    AntScene scene;
    scene.BakeNavMesh();
    scene.MakeTeam({0, 0, 0});
    scene.match->running = false;  // countdown: leaders stand, followers still walk
    scene.Step();
    AntChild& ant = scene.AddFollower({5, 0, 5});
    ASSERT_TRUE(ant.target);

    scene.FixedSteps(200);
    ASSERT_TRUE(ant.target);
    EXPECT_LE(DistanceToSlot(ant), AntChild::kStandDistance);
    EXPECT_FALSE(ant.anim->GetBool("Run"));

    // Standing: the slot countdown does not run, so the slot stays the same.
    Transform* slot = ant.target.get();
    float countdown = ant.changeTime;
    scene.FixedSteps(200);
    EXPECT_EQ(ant.target.get(), slot);
    EXPECT_FLOAT_EQ(ant.changeTime, countdown);
}

TEST(Follower, FollowsItsSlotWhenTheLeaderMoves) {
    AntScene scene;
    scene.BakeNavMesh();
    scene.MakeTeam({0, 0, 0});
    scene.Step();
    AntChild& ant = scene.AddFollower({1, 0, -1});
    scene.FixedSteps(150);
    scene.leader->transform().SetPosition({-6, 0, 4});
    scene.FixedSteps(5);
    EXPECT_TRUE(ant.anim->GetBool("Run"));
    scene.FixedSteps(250);
    EXPECT_LE(DistanceToSlot(ant), AntChild::kStandDistance);
    EXPECT_LT(Vec::Distance(ant.transform().position(), scene.leader->transform().position()), 2.f);
}

TEST(Follower, PicksAFreshSlotOnItsFirstMovingStepThenEveryTwoSecondsOfWalking) {
    AntScene scene;
    scene.BakeNavMesh();
    scene.MakeTeam({0, 0, 0});
    scene.Step();
    AntChild& ant = scene.AddFollower({-10, 0, -10});
    EXPECT_FLOAT_EQ(ant.changeTime, 0.f);
    scene.FixedSteps(1);
    EXPECT_NEAR(ant.changeTime, 2.f - 0.02f, 1e-5f);
    scene.FixedSteps(99);
    EXPECT_NEAR(ant.changeTime, 0.f, 1e-4f);
    scene.FixedSteps(1);  // past two seconds of walking: a new slot and a new countdown
    EXPECT_NEAR(ant.changeTime, 2.f - 0.02f, 1e-4f);
}

TEST(Follower, TurnsSmoothlyTowardItsPath) {
    AntScene scene;
    scene.BakeNavMesh();
    scene.MakeTeam({0, 0, 0});
    scene.Step();
    AntChild& ant = scene.AddFollower({-8, 0, 0});  // the slots lie behind and beside the leader: east
    glm::quat start = ant.transform().rotation();
    scene.FixedSteps(3);
    float turned = Quat::Angle(start, ant.transform().rotation());
    EXPECT_GT(turned, 0.f);
    EXPECT_LT(turned, 60.f);  // slerped, never snapped
    glm::vec3 fwd = ant.transform().forward();
    EXPECT_NEAR(fwd.y, 0.f, 1e-4f);
}

TEST(Follower, AStrayWithoutSlotStandsStill) {
    AntScene scene;
    scene.BakeNavMesh();
    scene.MakeTeam();
    scene.Step();
    AntChild& stray = *scene.match->CreateNewAnt();
    stray.transform().SetPosition({3, 0, 3});
    scene.FixedSteps(50);
    EXPECT_EQ(stray.transform().position(), glm::vec3(3, 0, 3));
    EXPECT_TRUE(stray.arrow->activeSelf());
}

}  // namespace
