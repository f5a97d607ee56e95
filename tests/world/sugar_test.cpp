// Sugar cubes: readiness, the contact rule, the throw toward a nest and the hand-back countdown.
#include <gtest/gtest.h>

#include "ants/ant_scene.h"

namespace {

// Collectability, collider and shadow change together: SetCanCollect(false) turns both off, and
// Reset turns them on again and gives the cube a level rotation.
TEST(Sugar, ResetMakesItCollectableWithAFlatRandomYaw) {
    AntScene scene;
    Sugar& s = scene.MakeCube({1, 0, 1});
    s.SetCanCollect(false);
    EXPECT_FALSE(s._collisionCollider->enabled());
    EXPECT_FALSE(s.shadow->activeSelf());
    s.Reset();
    EXPECT_TRUE(s.canCollect);
    EXPECT_TRUE(s._collisionCollider->enabled());
    EXPECT_TRUE(s.shadow->activeSelf());
    // While it lies on the map the body is kinematic, so forces and gravity do not move it.
    EXPECT_TRUE(s.GetRigidBody().isKinematic());
    glm::vec3 up = s.transform().rotation() * glm::vec3(0, 1, 0);
    EXPECT_NEAR(up.y, 1.f, 1e-5f);
    // One body only, created on first need.
    EXPECT_EQ(s.gameObject().GetComponents<Rigidbody>().size(), 1u);
}

TEST(Sugar, ContactsInItsFirstSecondAreIgnored) {
    AntScene scene;
    scene.MakeTeam({0, 0, 0});
    scene.Step();
    // This cube has to start its first second inside the test. MakeCube would not do, as its cubes
    // can be collected within a few physics steps, as tests below show.
    GameObject& go = AntScene::MakeCubeObject(1, 0.1f);
    go.transform().SetPosition({0.2f, 0, 0});  // inside the leader's body from the start
    Engine::Get().FlushAwake();
    Sugar& early = *go.GetComponent<Sugar>();
    early.Reset();
    scene.FixedSteps(10);
    EXPECT_FALSE(early.isReady);
    EXPECT_TRUE(early.canCollect);
    EXPECT_EQ(scene.leader->totalSugar, 0);

    scene.Advance(1.0);
    EXPECT_TRUE(early.isReady);
    EXPECT_TRUE(early.canCollect);  // the contact began too early; only a new one counts

    // A contact that begins after the second takes it.
    scene.leader->transform().SetPosition({-3, 0, 0});
    // Two physics steps let the engine notice that the leader has left. Without that, going back
    // would not count as a new contact.
    scene.FixedSteps(2);
    scene.leader->transform().SetPosition({0, 0, 0});
    scene.FixedSteps(2);
    EXPECT_FALSE(early.canCollect);
    EXPECT_FALSE(early._collisionCollider->enabled());
    EXPECT_FALSE(early.shadow->activeSelf());
    EXPECT_EQ(scene.leader->totalSugar, 1);
    // The cube now hangs under the leader's holder and so moves along with it.
    EXPECT_EQ(early.transform().parent(), scene.leader->sugarHolder.get());
}

TEST(Sugar, ReadinessSurvivesBeingHiddenAndShown) {
    AntScene scene;
    GameObject& go = AntScene::MakeCubeObject(1, 0.1f);
    Engine::Get().FlushAwake();
    Sugar& s = *go.GetComponent<Sugar>();
    scene.Advance(0.5);
    go.SetActive(false);  // hidden before its second was up: the wait resumes when shown
    scene.Advance(2.0);
    EXPECT_FALSE(s.isReady);
    go.SetActive(true);
    scene.Advance(1.05);
    EXPECT_TRUE(s.isReady);
    // Once ready, hiding and showing the cube does not start a new wait.
    go.SetActive(false);
    go.SetActive(true);
    EXPECT_TRUE(s.isReady);
}

// The leader is loaded to its limit of 10 first, so the contact happens but is refused. A refused
// cube must keep its shadow and stay without a parent, ready for the next ant.
TEST(Sugar, AnAntAtCapacityLeavesItOnTheMap) {
    AntScene scene;
    scene.MakeTeam({0, 0, 0});
    scene.Step();
    scene.Load(*scene.leader, 10);
    Sugar& s = scene.MakeCube({0.2f, 0, 0});
    scene.FixedSteps(3);
    EXPECT_TRUE(s.canCollect);
    EXPECT_TRUE(s.shadow->activeSelf());
    EXPECT_EQ(s.transform().parent(), nullptr);
}

TEST(Sugar, ACarriedCubeStaysWithItsCarrier) {
    AntScene scene;
    scene.MakeTeam({0, 0, 0});
    scene.Step();
    // Starts far away, so the leader is the one that takes the cube.
    AntChild& other = scene.AddFollower({5, 0, 5});
    Sugar& s = scene.MakeCube({0.2f, 0, 0});
    scene.FixedSteps(2);
    ASSERT_EQ(s.transform().parent(), scene.leader->sugarHolder.get());
    // Puts the follower right on the carried cube. It still has room, so only the cube's carried
    // state prevents it from taking over.
    other.transform().SetPosition(s.transform().position());
    scene.FixedSteps(3);
    EXPECT_EQ(s.transform().parent(), scene.leader->sugarHolder.get());
    EXPECT_EQ(other.totalSugar, 0);
}

// With no horizontal distance there is no direction to throw in, so the velocity stays zero and
// gravity does the rest.
TEST(Sugar, ReleasedStraightAboveItsTargetItJustFalls) {
    AntScene scene;
    Sugar& s = scene.MakeCube({2, 1.5f, 2});
    GameObject& target = Engine::Get().CreateObject("Target");
    target.transform().SetPosition({2, 0, 2});
    // The seed makes the random draws countable. After the throw, the next number must equal the
    // one that follows a single draw from the same seed.
    Random::InitState(7);
    s.JumpTowardPoint(target.transform());
    uint64_t after = Random::NextU64();
    Random::InitState(7);
    (void)Random::Range(70, 80);  // the elevation only: no torque draws
    EXPECT_EQ(Random::NextU64(), after);
    EXPECT_FALSE(s.GetRigidBody().isKinematic());
    EXPECT_EQ(s.GetRigidBody().velocity(), glm::vec3(0.f));
    scene.FixedSteps(60);
    glm::vec3 p = s.transform().position();
    EXPECT_NEAR(p.x, 2.f, 0.05f);
    EXPECT_NEAR(p.z, 2.f, 0.05f);
    EXPECT_LT(p.y, 0.5f);
}

TEST(Sugar, AThrowRisesSteeplyAndLandsOnTheNestTumbling) {
    struct Case {
        glm::vec3 from, to;
    };
    const Case cases[] = {
        {{0, 0.6f, 0}, {4, 0, 0}},
        {{0, 0.5f, 0}, {-3, 0, 2}},
        {{1, 0.4f, 1}, {1, 0, -5}},
    };
    for (const Case& c : cases) {
        AntScene scene(3);
        Sugar& s = scene.MakeCube(c.from);
        GameObject& nest = Engine::Get().CreateObject("NestPoint");
        nest.transform().SetPosition(c.to);
        s.JumpTowardPoint(nest.transform());
        glm::vec3 v = s.GetRigidBody().velocity();
        glm::vec3 flat(v.x, 0, v.z);
        // The angle above the ground comes from the vertical speed and the length of the
        // horizontal part. The lower limit of 69.9 leaves room for rounding at 70.
        float elevation = glm::degrees(std::atan2(v.y, glm::length(flat)));
        EXPECT_GE(elevation, 69.9f);
        EXPECT_LT(elevation, 80.f);
        glm::vec3 toward = glm::normalize(glm::vec3(c.to.x - c.from.x, 0, c.to.z - c.from.z));
        EXPECT_NEAR(glm::dot(glm::normalize(flat), toward), 1.f, 1e-4f);

        // Follow the flight until it comes down to the target's height.
        bool spun = false;
        glm::vec3 landing{0.f};
        for (int i = 0; i < 400; ++i) {
            scene.FixedSteps(1);
            // Spin is remembered from any step of the flight, so it need not be present at the
            // landing.
            spun = spun || glm::length(s.GetRigidBody().angularVelocity()) > 0.f;
            glm::vec3 p = s.GetRigidBody().position();
            // Counts as landed when the cube is falling and at most 0.05 above the target. If that
            // does not happen within 400 steps, landing stays at the origin, which lies outside
            // the tolerance of all three targets.
            if (s.GetRigidBody().velocity().y < 0 && p.y <= c.to.y + 0.05f) {
                landing = p;
                break;
            }
        }
        EXPECT_TRUE(spun);
        EXPECT_NEAR(landing.x, c.to.x, 0.25f);
        EXPECT_NEAR(landing.z, c.to.z, 0.25f);
    }
}

// The second call comes 1.5 s after the first. At 1.9 s after it the first countdown would have
// run out long ago (3.4 s), so a cube that is still visible proves the restart.
TEST(Sugar, HandBackComesOnTheFirstFrameMoreThanTheDelayAfterTheLastDespawn) {
    AntScene scene;
    Sugar& s = scene.MakeCube({1, 0, 1});
    s.Despawn();
    scene.Advance(1.5);
    s.Despawn();  // restarts the countdown
    scene.Advance(1.9);
    EXPECT_TRUE(s.gameObject().activeSelf());
    EXPECT_TRUE(s.triggerSpawn);
    scene.Advance(0.2);
    EXPECT_FALSE(s.gameObject().activeSelf());
    EXPECT_FALSE(s.triggerSpawn);
    EXPECT_FLOAT_EQ(s.counterDespawn, 0.f);
    // Two calls to Despawn lead to one hand-back, because they share one countdown.
    ASSERT_EQ(scene.generator->_hidingSugars.size(), 1u);
    EXPECT_EQ(scene.generator->_hidingSugars[0].get(), &s);
}

TEST(Sugar, WithoutAGeneratorTheCountdownEndsAndTheCubeStays) {
    AntScene scene;
    // The frame after Destroy lets the removal take effect before the cube is made.
    Engine::Get().Destroy(scene.generator->gameObject());
    scene.Step();
    Sugar& s = scene.MakeCube({1, 0, 1});
    s.Despawn();
    scene.Advance(2.1);
    // The countdown still ends, so the cube does not try again on later frames. With nobody to
    // bring it back, it must not be hidden either.
    EXPECT_FALSE(s.triggerSpawn);
    EXPECT_TRUE(s.gameObject().activeSelf());
}

}  // namespace
