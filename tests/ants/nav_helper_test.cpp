// The navigation helper: stop distances by target kind, one-shot arrival callbacks, Stop.
#include <gtest/gtest.h>

#include "ants/ant_scene.h"
#include "ants/nav_helper.h"

namespace {

// The walk is judged on the ground: the body may settle on the ground plane by a margin.
glm::vec2 Ground(const glm::vec3& p) { return {p.x, p.z}; }

// A team leader with a navigation helper on it. It keeps a reference to the scene, which must
// outlive it. The leader is declared before nav because members are initialised in that order and
// nav is read from the leader.
struct Walker {
    AntScene& scene;
    MainAnt& leader;
    NavHelper& nav;

    explicit Walker(AntScene& s, glm::vec3 at = {0, 0, 0})
        : scene(s),
          leader(s.MakeTeam<MainAnt>(at, {10, 0, 10}, [](MainAnt& l) { l.navHelper.Reset(&AddHelper(l.gameObject())); })),
          nav(*leader.navHelper) {
        s.Step();
    }
    // Adds the agent first and links it before the flush, so the helper already has its agent when
    // it wakes.
    static NavHelper& AddHelper(GameObject& go) {
        auto& agent = go.AddComponent<NavMeshAgent>();
        agent.speed = 3.5f;
        agent.acceleration = 16.f;
        agent.radius = 0.35f;
        NavHelper& h = go.AddComponent<NavHelper>();
        h.navMeshAgent.Reset(&agent);
        Engine::Get().FlushAwake();
        return h;
    }
    Transform& Marker(glm::vec3 p) {
        GameObject& go = Engine::Get().CreateObject("Marker");
        go.transform().SetPosition(p);
        return go.transform();
    }
};

TEST(NavHelper, StartsWithTheAgentOffAndFindsItsBody) {
    AntScene scene;
    scene.BakeNavMesh();
    Walker w(scene);
    EXPECT_FALSE(w.nav.navMeshAgent->enabled());
    EXPECT_EQ(w.nav._rigidbody.get(), w.leader.GetComponent<Rigidbody>());
}

// Places a target just inside or outside the stop distance and runs one step. Sugar must complete
// at 0.9 but not at 1.5, a nest at 1.9 but not at 2.2.
TEST(NavHelper, StopDistanceDependsOnTheTargetKind) {
    struct Case {
        NavTargetType type;
        float distance;
        bool arrivesAtOnce;
    };
    const Case cases[] = {
        {NavTargetType::SUGAR, 0.9f, true},  {NavTargetType::SUGAR, 1.5f, false},
        {NavTargetType::NEST, 1.9f, true},   {NavTargetType::NEST, 2.2f, false},
        {NavTargetType::ANT, 1.9f, true},    {NavTargetType::NONE, 1.9f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        SCOPED_TRACE(c.distance);
        AntScene scene;
        scene.BakeNavMesh();
        Walker w(scene);
        int done = 0;
        w.nav.SetTarget(&w.Marker({c.distance, 0, 0}), c.type, [&] { ++done; });
        scene.FixedSteps(1);
        EXPECT_EQ(done, c.arrivesAtOnce ? 1 : 0);
        if (c.arrivesAtOnce) {
            // Arriving at once means no walking: the leader has not moved, and the target and
            // agent are already cleared.
            EXPECT_EQ(Ground(w.leader.transform().position()), glm::vec2(0.f));
            EXPECT_FALSE(w.nav.target);
            EXPECT_FALSE(w.nav.navMeshAgent->enabled());
            EXPECT_TRUE(w.nav.navMeshAgent->updatePosition);
        }
    }
}

TEST(NavHelper, WalksToTheTargetAndCompletesOnce) {
    AntScene scene;
    scene.BakeNavMesh();
    Walker w(scene);
    int done = 0;
    Transform& goal = w.Marker({8, 0, 3});
    w.nav.SetTarget(&goal, NavTargetType::NEST, [&] { ++done; });
    // SetTarget makes the body non-kinematic straight away, before any step runs.
    EXPECT_FALSE(w.leader.GetComponent<Rigidbody>()->isKinematic());
    scene.FixedSteps(20);
    EXPECT_TRUE(w.leader.anim->GetBool("Run"));
    // The stop point is about 6.5 units off, roughly 2 seconds at speed 3.5. These 300 steps last
    // 6 seconds, so a callback that fired again after arrival would show up.
    scene.FixedSteps(300);
    EXPECT_EQ(done, 1);
    EXPECT_LE(Vec::Distance(w.leader.transform().position(), goal.position()), 2.f + 1e-3f);
    EXPECT_FALSE(w.leader.anim->GetBool("Run"));
}

TEST(NavHelper, WalkFreezesWhileTheMatchIsHeld) {
    AntScene scene;
    scene.BakeNavMesh();
    Walker w(scene);
    w.nav.SetTarget(&w.Marker({8, 0, 0}), NavTargetType::NEST);
    scene.FixedSteps(30);
    scene.match->running = false;
    glm::vec3 held = w.leader.transform().position();
    scene.FixedSteps(50);
    EXPECT_NEAR(glm::length(Ground(w.leader.transform().position()) - Ground(held)), 0.f, 1e-3f);
    scene.match->running = true;
    // The same walk goes on without a new SetTarget, so holding the match must keep the target.
    scene.FixedSteps(30);
    EXPECT_GT(w.leader.transform().position().x, held.x);
}

TEST(NavHelper, ACallbackThatStartsANewWalkStartsItButItsOwnCallbackNeverRuns) {
    AntScene scene;
    scene.BakeNavMesh();
    Walker w(scene);
    Transform& second = w.Marker({6, 0, 0});
    int first = 0, later = 0;
    // The callback sets a new target while the first arrival is still being handled. The new walk
    // takes hold, but its callback is cleared, so the leader reaches the second marker and later
    // stays 0.
    w.nav.SetTarget(&w.Marker({0.5f, 0, 0}), NavTargetType::SUGAR, [&] {
        ++first;
        w.nav.SetTarget(&second, NavTargetType::SUGAR, [&] { ++later; });
    });
    scene.FixedSteps(1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(w.nav.target.get(), &second);
    EXPECT_FALSE(w.nav.onComplete);
    scene.FixedSteps(300);
    EXPECT_FALSE(w.nav.target);
    EXPECT_EQ(later, 0);
    EXPECT_LE(Vec::Distance(w.leader.transform().position(), second.position()), 1.f + 1e-3f);
}

TEST(NavHelper, StopEndsTheWalkWithoutRunningThePendingCallback) {
    AntScene scene;
    scene.BakeNavMesh();
    Walker w(scene);
    int done = 0;
    Transform& goal = w.Marker({0.5f, 0, 0});
    w.nav.SetTarget(&w.Marker({8, 0, 0}), NavTargetType::NEST, [&] { ++done; });
    scene.FixedSteps(10);
    // Stop makes the body kinematic again and drops the target and the agent, but leaves the
    // callback stored.
    w.nav.Stop();
    EXPECT_TRUE(w.leader.GetComponent<Rigidbody>()->isKinematic());
    EXPECT_FALSE(w.nav.target);
    EXPECT_FALSE(w.nav.navMeshAgent->enabled());
    EXPECT_FALSE(w.leader.anim->GetBool("Run"));
    scene.FixedSteps(100);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(w.nav.onComplete);  // kept until the next SetTarget replaces it
    // Without a callback argument this replaces the stored one with nothing, so reaching the goal
    // must not raise the count.
    w.nav.SetTarget(&goal, NavTargetType::NEST);
    scene.FixedSteps(100);
    EXPECT_EQ(done, 0);
}

TEST(NavHelper, ChasingAMovingAntRestartsOnceItMovesAway) {
    AntScene scene;
    scene.BakeNavMesh();
    Walker w(scene);
    Transform& rival = w.Marker({1.5f, 0, 0});
    int done = 0;
    // At 1.5 units the rival is already inside the stop distance of 2, so the first chase
    // completes in one step.
    w.nav.SetTarget(&rival, NavTargetType::ANT, [&] { ++done; });
    scene.FixedSteps(1);
    EXPECT_EQ(done, 1);
    rival.SetPosition({7, 0, 0});
    // Sets the target again before every step, as a chaser would, so repeated calls must not keep
    // the leader from getting there. The limit of 300 steps ends a chase that never arrives.
    for (int i = 0; i < 300 && done < 2; ++i) {
        w.nav.SetTarget(&rival, NavTargetType::ANT, [&] { ++done; });
        scene.FixedSteps(1);
    }
    EXPECT_EQ(done, 2);
    EXPECT_LE(Vec::Distance(w.leader.transform().position(), rival.position()), 2.f + 1e-3f);
}

TEST(NavHelper, SetSpeedReachesTheAgentAndTheLeadersSpeedChangesGoThrough) {
    AntScene scene;
    scene.BakeNavMesh();
    Walker w(scene);
    // Set through the leader, the speed must reach the agent too, or it would walk at its old 3.5.
    w.leader.SetSpeed(3.f);
    EXPECT_FLOAT_EQ(w.nav.navMeshAgent->speed, 3.f);
    EXPECT_FLOAT_EQ(w.leader.speed, 3.f);
    EXPECT_EQ(w.nav.anim.get(), w.leader.anim.get());
}

}  // namespace
