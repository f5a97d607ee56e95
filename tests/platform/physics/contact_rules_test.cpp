// Trigger enter and exit: who is told, when, how often, and what ends silently.
#include <gtest/gtest.h>

#include "physics_fixture.h"

using Lines = std::vector<std::string>;

TEST(TriggerContacts, OneEnterOneExitToBothObjectsAndNothingWhileTheyStay) {
    PhysicsScene s;
    s.Box("nest", {0, 0, 0}, {2, 2, 2}, true);
    Rigidbody& ant = s.Mover("ant", {5, 0, 0});
    s.Step();
    EXPECT_TRUE(s.Take().empty());

    ant.MovePosition({0.5f, 0, 0});
    s.Step();
    EXPECT_EQ(s.Take(), (Lines{"nest enter ant", "ant enter nest"}));  // the older object first
    s.Step(50);                                                          // an overlap is reported once
    EXPECT_TRUE(s.Take().empty());
    EXPECT_EQ(PhysicsWorld::Get().contactCount(), 1u);

    ant.MovePosition({5, 0, 0});
    s.Step();
    EXPECT_EQ(s.Take(), (Lines{"nest exit ant", "ant exit nest"}));
    s.Step(10);
    EXPECT_TRUE(s.Take().empty());
}

TEST(TriggerContacts, OverlapMeansTheShapesTouchNotTheirBoundingBoxes) {
    PhysicsScene s;
    s.Sphere("ball", {0, 0, 0}, 1.f, true);
    Rigidbody& ant = s.Mover("ant", {0.9f, 0.9f, 0}, 0.2f);  // inside the ball's box, outside the ball
    s.Step(3);
    EXPECT_TRUE(s.Take().empty());
    ant.MovePosition({0.6f, 0.6f, 0});
    s.Step();
    EXPECT_EQ(s.Take().size(), 2u);
}

TEST(TriggerContacts, DisablingSendsNoExitAndEnablingWhileOverlappingSendsANewEnter) {
    PhysicsScene s;
    BoxCollider& nest = s.Box("nest", {0, 0, 0}, {2, 2, 2}, true);
    Rigidbody& ant = s.Mover("ant", {0, 0, 0});
    s.Step();
    ASSERT_EQ(s.Take().size(), 2u);

    nest.SetEnabled(false);
    s.Step(5);
    EXPECT_TRUE(s.Take().empty());
    nest.SetEnabled(true);
    s.Step();
    EXPECT_EQ(s.Take(), (Lines{"nest enter ant", "ant enter nest"}));

    // The same holds for the other side's object going inactive and coming back.
    ant.gameObject().SetActive(false);
    s.Step(3);
    EXPECT_TRUE(s.Take().empty());
    ant.gameObject().SetActive(true);
    s.Step();
    EXPECT_EQ(s.Take(), (Lines{"nest enter ant", "ant enter nest"}));

    // Disabled and enabled again between two steps: still a new contact, not a continuing one.
    nest.SetEnabled(false);
    nest.SetEnabled(true);
    s.Step();
    EXPECT_EQ(s.Take(), (Lines{"nest enter ant", "ant enter nest"}));
}

TEST(TriggerContacts, ADisabledColliderThatLeavesSendsNothingLater) {
    PhysicsScene s;
    s.Box("nest", {0, 0, 0}, {2, 2, 2}, true);
    Rigidbody& ant = s.Mover("ant", {0, 0, 0});
    auto* antCollider = ant.GetComponent<Collider>();
    s.Step();
    s.Take();
    antCollider->SetEnabled(false);
    ant.MovePosition({9, 0, 0});
    s.Step(2);
    antCollider->SetEnabled(true);
    s.Step(2);
    EXPECT_TRUE(s.Take().empty());
}

TEST(TriggerContacts, ADestroyedColliderSendsNoExit) {
    PhysicsScene s;
    s.Box("nest", {0, 0, 0}, {2, 2, 2}, true);
    Rigidbody& a = s.Mover("a", {0, 0, 0});
    Rigidbody& b = s.Mover("b", {0.5f, 0, 0});
    s.Step();
    s.Take();
    Engine::Get().Destroy(a.gameObject());
    Engine::Get().Destroy(*b.GetComponent<Collider>());
    s.Step(3);
    EXPECT_TRUE(s.Take().empty());
    EXPECT_EQ(PhysicsWorld::Get().contactCount(), 0u);
}

TEST(TriggerContacts, PairsAreToldInCreationOrderExitsFirst) {
    PhysicsScene s;
    Rigidbody& ant = s.Mover("ant", {0, 0, 0}, 0.3f);
    s.Box("b", {0.5f, 0, 0}, {0.5f, 0.5f, 0.5f}, true);
    s.Box("a", {-0.5f, 0, 0}, {0.5f, 0.5f, 0.5f}, true);
    s.Box("c", {3, 0, 0}, {0.5f, 0.5f, 0.5f}, true);
    s.Step();
    EXPECT_EQ(s.Take(), (Lines{"ant enter b", "b enter ant", "ant enter a", "a enter ant"}));
    ant.MovePosition({2.6f, 0, 0});
    s.Step();
    EXPECT_EQ(s.Take(), (Lines{"ant exit b", "b exit ant", "ant exit a", "a exit ant", "ant enter c", "c enter ant"}));
}

// A trigger that takes itself out in its first callback (a cube picked up) is not offered to a
// second toucher in the same step.
struct TakeOnce : Behaviour {
    int taken = 0;
    void OnTriggerEnter(Collider&) override {
        ++taken;
        GetComponent<Collider>()->SetEnabled(false);
    }
};

TEST(TriggerContacts, AColliderDisabledByACallbackGetsNoFurtherEventsThatStep) {
    PhysicsScene s;
    BoxCollider& cube = s.Box("cube", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, true);
    auto& take = cube.gameObject().AddComponent<TakeOnce>();
    s.Mover("ant1", {0.3f, 0, 0}, 0.2f);
    s.Mover("ant2", {-0.3f, 0, 0}, 0.2f);
    s.Step(3);
    EXPECT_EQ(take.taken, 1);
    EXPECT_EQ(s.Take(), (Lines{"cube enter ant1", "ant1 enter cube"}));
}

TEST(TriggerContacts, StaticCollidersNeverPairAndIgnoredLayersNeverPair) {
    PhysicsScene s;
    s.Box("nest", {0, 0, 0}, {2, 2, 2}, true);
    s.Box("wall", {0.5f, 0, 0}, {1, 1, 1}, false);
    s.Box("zone", {-0.5f, 0, 0}, {1, 1, 1}, true);
    s.Step(2);
    EXPECT_TRUE(s.Take().empty());

    PhysicsWorld::Get().IgnoreLayerCollision(3, 4);
    Rigidbody& ghost = s.Mover("ghost", {0, 0, 0});
    ghost.gameObject().layer = 3;
    s.Object("ghostzone", {0, 0, 0}).layer = 4;
    Engine::Get().Find("ghostzone")->AddComponent<SphereCollider>().isTrigger = true;
    s.Step(2);
    Lines got = s.Take();
    EXPECT_EQ(got, (Lines{"nest enter ghost", "ghost enter nest", "zone enter ghost", "ghost enter zone"}));

    // Changing the matrix applies to pairs that already overlap.
    PhysicsWorld::Get().IgnoreLayerCollision(3, 4, false);
    s.Step();
    EXPECT_EQ(s.Take(), (Lines{"ghost enter ghostzone", "ghostzone enter ghost"}));
}

TEST(TriggerContacts, ATriggerOnAChildMovesWithItsParentsBody) {
    PhysicsScene s;
    s.Box("nest", {0, 0, 0}, {1, 1, 1}, true);
    Rigidbody& leader = s.Mover("leader", {6, 0, 0}, 0.3f);
    GameObject& volume = Engine::Get().CreateObject("volume", &leader.transform());
    volume.AddComponent<ContactLog>().lines = &s.lines;
    auto& sphere = volume.AddComponent<SphereCollider>();
    sphere.radius = 1.5f;
    sphere.isTrigger = true;
    s.Step();
    EXPECT_EQ(sphere.attachedRigidbody(), &leader);
    EXPECT_TRUE(s.Take().empty());
    leader.MovePosition({1.8f, 0, 0});  // only the volume reaches the nest
    s.Step();
    EXPECT_EQ(s.Take(), (Lines{"nest enter volume", "volume enter nest"}));
}

TEST(TriggerContacts, ASceneLoadDropsTheOldCollidersSilentlyAndSurvivorsKeepTheirContacts) {
    PhysicsScene s;
    Rigidbody* keeper = nullptr;
    Engine::Get().RegisterScene({"first", [&] {
        s.Box("nest", {0, 0, 0}, {2, 2, 2}, true);
        s.Mover("ant", {0, 0, 0});
        keeper = &s.Mover("keeper", {10, 0, 0});
        Engine::Get().DontDestroyOnLoad(keeper->gameObject());
        s.Box("post", {10, 0, 0}, {1, 1, 1}, true);
    }, {}});
    Engine::Get().RegisterScene({"second", [&] { s.Box("zone", {10, 0, 0}, {1, 1, 1}, true); }, {}});
    Engine::Get().LoadScene("first");
    s.Step(3);
    EXPECT_EQ(s.Take().size(), 4u);
    Engine::Get().LoadScene("second");
    s.Step(3);
    EXPECT_EQ(s.Take(), (Lines{"keeper enter zone", "zone enter keeper"}));
    EXPECT_EQ(PhysicsWorld::Get().contactCount(), 1u);
}

// Idle objects (a pool's, waiting inactive) are left alone by the steps; they come back at the pose
// they were given while idle, and objects leaving the world among them do not disturb the others.
TEST(TriggerContacts, IdleObjectsComeBackWhereTheyWereMovedWhileIdle) {
    PhysicsScene s;
    PhysicsWorld& w = PhysicsWorld::Get();
    s.Box("nest", {0, 0, 0}, {2, 2, 2}, true);
    std::vector<Rigidbody*> idle;
    for (int i = 0; i < 70; ++i) {  // more than one word of the step's bookkeeping
        Rigidbody& rb = s.Mover("idle" + std::to_string(i), {20.f + static_cast<float>(i), 0, 0});
        rb.gameObject().SetActive(false);
        idle.push_back(&rb);
    }
    s.Step(2);
    EXPECT_TRUE(s.Take().empty());

    // Moved while idle, and two others destroyed around it.
    idle[3]->transform().SetPosition({0.5f, 0, 0});
    Engine::Get().Destroy(idle[2]->gameObject());
    Engine::Get().Destroy(idle[69]->gameObject());
    s.Step(2);
    EXPECT_TRUE(s.Take().empty());
    RaycastHit hit;
    EXPECT_FALSE(w.Raycast({0.5f, 5, 0}, {0, -1, 0}, hit, 10.f, kAllLayers, true) && hit.collider != nullptr &&
                 hit.collider->name() == "idle3");

    idle[3]->gameObject().SetActive(true);
    s.Step();
    EXPECT_EQ(s.Take(), (Lines{"nest enter idle3", "idle3 enter nest"}));
    EXPECT_EQ(idle[3]->position(), glm::vec3(0.5f, 0, 0));
    ASSERT_TRUE(w.Raycast({0.5f, 5, 0}, {0, -1, 0}, hit, 10.f, kAllLayers, true));
    EXPECT_EQ(hit.collider->name(), "nest");  // the older of the two at the same height

    // One woken far away takes part again once it moves in; one disabled while idle stays out.
    Rigidbody& far = *idle[40];
    far.gameObject().SetActive(true);
    idle[41]->GetComponent<SphereCollider>()->SetEnabled(false);
    idle[41]->transform().SetPosition({-0.5f, 0, 0});
    idle[41]->gameObject().SetActive(true);
    s.Step();
    EXPECT_TRUE(s.Take().empty());
    far.MovePosition({0, 0.5f, 0});
    s.Step();
    EXPECT_EQ(s.Take(), (Lines{"nest enter idle40", "idle40 enter nest"}));
    idle[41]->GetComponent<SphereCollider>()->SetEnabled(true);
    s.Step();
    EXPECT_EQ(s.Take(), (Lines{"nest enter idle41", "idle41 enter nest"}));
    EXPECT_EQ(w.contactCount(), 3u);
}
