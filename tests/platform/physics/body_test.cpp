// Rigid bodies: forces, gravity, the physics pose versus the transform, landing on the ground,
// scaled colliders and the world's queries.
#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixture.h"

namespace {
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

Rigidbody& Body(PhysicsScene& s, const glm::vec3& at, float mass, float radius = 0.5f) {
    Rigidbody& rb = s.Sphere("body", at, radius, false).gameObject().AddComponent<Rigidbody>();
    rb.SetMass(mass);
    return rb;
}
}  // namespace

TEST(Rigidbody, ForceModesChangeVelocityAsDocumented) {
    struct Case { ForceMode mode; glm::vec3 afterCall, afterStep; };
    const float dt = Time::fixedDeltaTime;
    const Case cases[] = {
        {ForceMode::Impulse, {2, 0, 0}, {2, 0, 0}},          // force / mass at once
        {ForceMode::VelocityChange, {4, 0, 0}, {4, 0, 0}},   // force at once
        {ForceMode::Force, {0, 0, 0}, {4 / 2.f * dt, 0, 0}},  // over the step
        {ForceMode::Acceleration, {0, 0, 0}, {4 * dt, 0, 0}},
    };
    for (const Case& c : cases) {
        PhysicsScene s;
        Rigidbody& rb = Body(s, {0, 5, 0}, 2.f);
        rb.SetUseGravity(false);
        rb.AddForce({4, 0, 0}, c.mode);
        ExpectNear(rb.velocity(), c.afterCall, 1e-5f);
        s.Step();
        ExpectNear(rb.velocity(), c.afterStep, 1e-5f);
        s.Step();
        ExpectNear(rb.velocity(), c.afterStep, 1e-5f);  // a continuous force lasts one step
    }
    PhysicsScene s;
    Rigidbody& k = Body(s, {0, 5, 0}, 2.f);
    k.SetIsKinematic(true);
    k.AddForce({4, 0, 0}, ForceMode::Impulse);
    k.AddTorque({9, 9, 9});
    s.Step();
    ExpectNear(k.velocity(), glm::vec3(0.f), 0.f);
    ExpectNear(k.position(), {0, 5, 0}, 0.f);
}

TEST(Rigidbody, FallsUnderGravityOfNinePointEightOneAndRestsOnTheGround) {
    PhysicsScene s;
    PhysicsWorld::Get().EnsureGround(0.f);
    Rigidbody& rb = Body(s, {0, 10, 0}, 1.f);
    s.Step(25);  // 0.5 s of free fall
    EXPECT_NEAR(rb.velocity().y, -9.81f * 0.5f, 1e-3f);
    EXPECT_NEAR(rb.position().y, 10 - 0.5f * 9.81f * 0.25f, 0.06f);
    s.Step(250);
    EXPECT_NEAR(rb.position().y, 0.5f, 0.02f);
    EXPECT_NEAR(rb.transform().position().y, rb.position().y, 1e-6f);
}

TEST(Rigidbody, PhysicsPoseIsKeptApartFromTheTransformBetweenSteps) {
    PhysicsScene s;
    Rigidbody& k = Body(s, {1, 0, 0}, 1.f);
    k.SetIsKinematic(true);
    s.Step();
    k.MovePosition({3, 0, 0});
    k.MoveRotation(Quat::Euler(0, 90, 0));
    ExpectNear(k.position(), {1, 0, 0}, 0.f);  // applied at the next step
    ExpectNear(k.transform().position(), {1, 0, 0}, 0.f);
    s.Step();
    ExpectNear(k.position(), {3, 0, 0}, 1e-6f);
    ExpectNear(k.transform().position(), {3, 0, 0}, 1e-6f);
    EXPECT_LT(Quat::Angle(k.transform().rotation(), Quat::Euler(0, 90, 0)), 0.01f);
    EXPECT_NEAR(k.velocity().x, 2 / Time::fixedDeltaTime, 1e-2f);  // moved, not teleported

    // A kinematic body moved through its transform follows it at the next step.
    k.transform().SetPosition({-2, 0, 0});
    ExpectNear(k.position(), {3, 0, 0}, 1e-6f);
    s.Step();
    ExpectNear(k.position(), {-2, 0, 0}, 1e-6f);

    // A dynamic body writes its pose after each step; a teleport of its transform is picked up.
    Rigidbody& d = Body(s, {0, 20, 0}, 1.f);
    d.SetUseGravity(false);
    d.SetVelocity({1, 0, 0});
    s.Step();
    ExpectNear(d.transform().position(), d.position(), 0.f);
    EXPECT_GT(d.position().x, 0.f);
    d.transform().SetPosition({10, 20, 0});
    s.Step();
    ExpectNear(d.position(), {10 + Time::fixedDeltaTime, 20, 0}, 1e-4f);
    ExpectNear(d.velocity(), {1, 0, 0}, 1e-5f);
}

TEST(Rigidbody, MadeDynamicItCanBeThrownInTheSameCall) {
    PhysicsScene s;
    Rigidbody& rb = Body(s, {0, 1, 0}, 1.5f);
    rb.SetIsKinematic(true);
    s.Step();
    rb.SetIsKinematic(false);
    rb.AddForce(glm::vec3(0, 3, 0) * rb.mass(), ForceMode::Impulse);
    ExpectNear(rb.velocity(), {0, 3, 0}, 1e-5f);
}

// The throw of a carried cube into its nest: an impulse on a ballistic arc, a spin, and a landing
// on the ground where the launch formula aims.
TEST(Rigidbody, AThrownCubeLandsWhereTheBallisticFormulaSays) {
    struct Throw { glm::vec3 from, to; int elevation; };
    const Throw throws[] = {
        {{0, 1.5f, 0}, {4, 0, 3}, 75},
        {{2, 1.f, -1}, {-3, 0, -6}, 70},
        {{0, 0.8f, 0}, {1, 0, 0.5f}, 79},
        {{5, 2.f, 5}, {-2, 0, 1}, 72},
        {{0, 1.2f, 0}, {0, 0, -6}, 76},
    };
    for (const Throw& th : throws) {
        PhysicsScene s;
        PhysicsWorld::Get().EnsureGround(0.f);
        auto& box = s.Box("cube", th.from, glm::vec3(0.22f), false);
        Rigidbody& rb = box.gameObject().AddComponent<Rigidbody>();
        rb.SetIsKinematic(true);
        s.Step();

        const float g = glm::length(PhysicsWorld::Get().gravity());
        const float theta = th.elevation * 0.017453292f;
        glm::vec3 flatS(th.from.x, 0, th.from.z), flatP(th.to.x, 0, th.to.z);
        const float d = glm::distance(flatS, flatP);
        const float dy = th.from.y - th.to.y;
        const float v = (1 / std::cos(theta)) * std::sqrt((0.5f * g * d * d) / (d * std::tan(theta) + dy));
        glm::vec3 launch(0, v * std::sin(theta), v * std::cos(theta));
        glm::vec3 heading = flatP - flatS;
        float phi = glm::degrees(std::acos(glm::dot(glm::vec3(0, 0, 1), glm::normalize(heading))));
        float sign = th.to.x > th.from.x ? 1.f : -1.f;
        glm::vec3 velocity = glm::angleAxis(glm::radians(sign * phi), glm::vec3(0, 1, 0)) * launch;

        rb.SetIsKinematic(false);
        rb.AddForce(velocity * rb.mass(), ForceMode::Impulse);
        rb.AddTorque({120, -45, 170});
        bool landed = false;
        for (int i = 0; i < 400 && !landed; ++i) {
            s.Step();
            landed = rb.velocity().y <= 0 && rb.position().y < 0.2f;
        }
        ASSERT_TRUE(landed) << "from " << th.from.x << "," << th.from.z;
        glm::vec3 at = rb.position();
        EXPECT_LT(glm::distance(glm::vec3(at.x, 0, at.z), flatP), 0.25f) << "touchdown, elevation " << th.elevation;
        s.Step(150);  // it may tumble on a little after touching down
        at = rb.position();
        EXPECT_LT(glm::distance(glm::vec3(at.x, 0, at.z), flatP), 0.75f) << "at rest, elevation " << th.elevation;
        EXPECT_NEAR(at.y, 0.11f, 0.06f);
        ExpectNear(rb.transform().position(), at, 0.f);
    }
}

TEST(Colliders, ScaleWithTheTransformsLossyScale) {
    PhysicsScene s;
    GameObject& parent = Engine::Get().CreateObject("parent");
    parent.transform().SetLocalScale({2, 1, 0.5f});
    parent.transform().SetPosition({10, 0, 0});
    GameObject& child = Engine::Get().CreateObject("child", &parent.transform());
    child.transform().SetLocalPosition({1, 0, 0});
    auto& box = child.AddComponent<BoxCollider>();
    box.size = {1, 2, 3};
    box.center = {0, 1, 0};
    ExpectNear(box.bounds().size(), {2, 2, 1.5f}, 1e-5f);
    ExpectNear(box.bounds().center, {12, 1, 0}, 1e-5f);
    auto& sphere = child.AddComponent<SphereCollider>();
    sphere.radius = 0.5f;
    child.transform().SetLocalScale({1, 3, 2});  // lossy (2, 3, 1): the largest axis scales the radius
    ExpectNear(sphere.bounds().extents, glm::vec3(1.5f), 1e-5f);
    auto& capsule = child.AddComponent<CapsuleCollider>();
    capsule.radius = 0.25f;
    capsule.height = 1.f;  // lossy (2, 3, 1): radius by X and Z, height by Y
    ExpectNear(capsule.bounds().extents, {0.5f, 1.5f, 0.5f}, 1e-5f);

    // Triggers use the scaled shape, and follow a change of scale.
    auto& zone = s.Box("zone", {0, 0, 0}, {1, 1, 1}, true);
    Rigidbody& ant = s.Mover("ant", {1.4f, 0, 0}, 0.1f);
    s.Step();
    EXPECT_TRUE(s.Take().empty());
    zone.transform().SetLocalScale(glm::vec3(3.f));
    s.Step();
    EXPECT_EQ(s.Take().size(), 2u);
    (void)ant;
}

TEST(Colliders, BoundsReportCentreExtentsAndContainment) {
    Bounds b = Bounds::FromCenterSize({1, 2, 3}, {2, 4, 6});
    ExpectNear(b.extents, {1, 2, 3}, 0.f);
    ExpectNear(b.min(), {0, 0, 0}, 0.f);
    ExpectNear(b.max(), {2, 4, 6}, 0.f);
    EXPECT_TRUE(b.Contains({2, 4, 6}));
    EXPECT_FALSE(b.Contains({2.01f, 1, 1}));
}

TEST(Rigidbody, SolidBodiesStandOnSolidCollidersUnlessTheirLayersIgnoreEachOther) {
    for (bool ignore : {false, true}) {
        PhysicsScene s;
        PhysicsWorld::Get().EnsureGround(0.f);
        PhysicsWorld::Get().IgnoreLayerCollision(0, 5, ignore);
        s.Box("table", {0, 0.5f, 0}, {4, 1, 4}, false).gameObject().layer = 5;
        Rigidbody& rb = Body(s, {0, 3, 0}, 1.f, 0.25f);
        s.Step(150);
        EXPECT_NEAR(rb.position().y, ignore ? 0.25f : 1.25f, 0.03f) << "ignore " << ignore;
    }
}

TEST(Rigidbody, TheGroundHoldsBodiesOfEveryLayerAndConstraintsFreezeAxes) {
    PhysicsScene s;
    PhysicsWorld& w = PhysicsWorld::Get();
    for (int a = 0; a < 32; ++a)
        for (int b = a; b < 32; ++b) w.IgnoreLayerCollision(a, b);
    w.EnsureGround(0.f);
    Rigidbody& rb = Body(s, {0, 2, 0}, 1.f, 0.25f);
    rb.gameObject().layer = 9;
    Rigidbody& pinned = Body(s, {3, 2, 0}, 1.f, 0.25f);
    pinned.SetConstraints(FreezePositionY | FreezeRotation);
    pinned.AddForce({1, 0, 0}, ForceMode::VelocityChange);
    pinned.AddTorque({0, 0, 5}, ForceMode::VelocityChange);
    s.Step(100);
    EXPECT_NEAR(rb.position().y, 0.25f, 0.02f);
    EXPECT_NEAR(pinned.position().y, 2.f, 1e-5f);
    EXPECT_NEAR(pinned.position().x, 3 + 100 * Time::fixedDeltaTime, 1e-3f);
    EXPECT_LT(Quat::Angle(pinned.rotation(), glm::quat(1, 0, 0, 0)), 1e-3f);
}

TEST(Rigidbody, AKinematicBodyPushesADynamicOne) {
    PhysicsScene s;
    PhysicsWorld::Get().EnsureGround(0.f);
    Rigidbody& ball = Body(s, {0, 0.3f, 0}, 1.f, 0.3f);
    auto& pusher = s.Box("pusher", {-2, 0.5f, 0}, {0.5f, 1, 2}, false).gameObject().AddComponent<Rigidbody>();
    pusher.SetIsKinematic(true);
    for (int i = 0; i < 60; ++i) {
        pusher.MovePosition(pusher.position() + glm::vec3(0.05f, 0, 0));
        s.Step();
    }
    EXPECT_GT(ball.position().x, 0.5f);
}

TEST(PhysicsQueries, OverlapSphereAndRaycast) {
    PhysicsScene s;
    PhysicsWorld& w = PhysicsWorld::Get();
    w.EnsureGround(0.f);
    s.Box("far", {10, 0, 0}, {1, 1, 1}, false);
    auto& b = s.Sphere("b", {0, 1, 0}, 0.5f, false);
    auto& a = s.Box("a", {0.8f, 1, 0}, {0.5f, 0.5f, 0.5f}, true);
    auto& c = s.Sphere("c", {-0.7f, 1, 0}, 0.3f, false);
    c.gameObject().layer = 2;
    s.Step();
    EXPECT_EQ(w.OverlapSphere({0, 1, 0}, 0.6f), (std::vector<Collider*>{&b, &a, &c}));
    EXPECT_EQ(w.OverlapSphere({0, 1, 0}, 0.6f, ~(1u << 2), false), (std::vector<Collider*>{&b}));

    RaycastHit hit;
    ASSERT_TRUE(w.Raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, &b);
    EXPECT_NEAR(hit.distance, 3.5f, 1e-4f);
    ASSERT_TRUE(w.Raycast({3, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, nullptr);  // the ground
    ExpectNear(hit.point, {3, 0, 0}, 1e-5f);
    EXPECT_FALSE(w.Raycast({3, 5, 0}, {0, -1, 0}, hit, 4.f));
    ASSERT_TRUE(w.Raycast({5, 0.2f, 0}, {1, 0, 0}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    ExpectNear(hit.normal, {-1, 0, 0}, 1e-5f);
}

// A cube riding on a moving carrier follows it through its transform, and once let go it is thrown
// from where it is, not from where the physics last saw it.
TEST(Rigidbody, ACarriedKinematicBodyFollowsItsCarrierAndIsThrownFromWhereItIs) {
    PhysicsScene s;
    Rigidbody& carrier = s.Mover("carrier", {0, 0.5f, 0}, 0.3f);
    auto& cube = s.Box("cube", {5, 0, 5}, glm::vec3(0.2f), false);
    Rigidbody& rb = cube.gameObject().AddComponent<Rigidbody>();
    rb.SetIsKinematic(true);
    s.Step();
    cube.transform().SetParent(&carrier.transform(), false);
    cube.transform().SetLocalPosition({0, 0.5f, 0});
    for (int i = 1; i <= 20; ++i) {
        carrier.MovePosition({0.1f * i, 0.5f, 0});
        s.Step();
    }
    ExpectNear(rb.position(), {1.9f, 1.f, 0}, 1e-4f);  // it read the carrier's pose of the step before
    carrier.MovePosition({3, 0.5f, 0});
    s.Step();
    cube.transform().SetParent(nullptr);
    rb.SetIsKinematic(false);
    rb.SetUseGravity(false);
    rb.AddForce({0, 0, 1}, ForceMode::VelocityChange);
    s.Step();
    ExpectNear(rb.position(), {3, 1.f, Time::fixedDeltaTime}, 1e-4f);
}

// A kinematic body with only triggers stays out of the dynamics world, and a move of its transform is
// where it goes on from, whatever comes next: a move, being made dynamic, or a pose set on the body.
TEST(Rigidbody, ATriggerBodyMovedThroughItsTransformGoesOnFromThere) {
    const float dt = Time::fixedDeltaTime;
    struct Case {
        const char* name;
        void (*then)(Rigidbody&);
        glm::vec3 position, velocity;
    };
    const Case cases[] = {
        {"moved", [](Rigidbody& rb) { rb.MovePosition({5, 0, 1}); }, {5, 0, 1}, {1 / dt, 0, 0}},
        {"made dynamic",
         [](Rigidbody& rb) {
             rb.SetIsKinematic(false);
             rb.SetUseGravity(false);
         },
         {4, 0, 1}, {0, 0, 0}},
        {"placed", [](Rigidbody& rb) { rb.SetPosition({6, 0, 1}); }, {6, 0, 1}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsScene s;
        Rigidbody& rb = s.Mover("walker", {0, 0, 0}, 0.3f, true);
        s.Step();
        s.Step();
        rb.transform().SetPosition({4, 0, 1});
        rb.transform().SetRotation(Quat::Euler(0, 90, 0));
        s.Step();
        c.then(rb);
        s.Step();
        ExpectNear(rb.position(), c.position, 1e-5f);
        ExpectNear(rb.transform().position(), c.position, 1e-5f);
        EXPECT_LT(Quat::Angle(rb.rotation(), Quat::Euler(0, 90, 0)), 0.01f);
        EXPECT_LT(Quat::Angle(rb.transform().rotation(), Quat::Euler(0, 90, 0)), 0.01f);
        ExpectNear(rb.velocity(), c.velocity, 1e-2f);
        // Its trigger is where the body is.
        std::vector<Collider*> found = PhysicsWorld::Get().OverlapSphere(c.position, 0.05f);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0], rb.GetComponent<Collider>());
    }
}

// A collider follows the nearest body on its object or above it, while other bodies come and go; when its
// own body goes, it follows its parent's.
TEST(Colliders, FollowTheirOwnBodyWhileOthersComeAndGoAndTheParentsOnceItGoes) {
    PhysicsScene s;
    Rigidbody& parent = s.Mover("parent", {0, 0, 0}, 0.2f, true);
    Rigidbody& child = s.Mover("child", {0, 0, 3}, 0.2f, true);
    child.transform().SetParent(&parent.transform());
    Collider& childTrigger = *child.GetComponent<Collider>();
    s.Step();
    for (int i = 1; i <= 3; ++i) {
        // A body joining elsewhere, and one leaving.
        Rigidbody& other = s.Mover("other", {-10.f * i, 0, 0}, 0.2f, true);
        s.Step();
        Engine::Get().Destroy(other.gameObject());
        child.MovePosition({static_cast<float>(i), 0, 3});
        s.Step();
        std::vector<Collider*> found = PhysicsWorld::Get().OverlapSphere({static_cast<float>(i), 0, 3}, 0.05f);
        ASSERT_EQ(found.size(), 1u) << i;
        EXPECT_EQ(found[0], &childTrigger);
    }
    Engine::Get().Destroy(child);
    s.Step();
    parent.MovePosition({0, 0, -5});
    s.Step();
    s.Step();
    // The child's transform stayed where its body left it, 3 along and 3 ahead of its parent's old place.
    std::vector<Collider*> found = PhysicsWorld::Get().OverlapSphere({3, 0, -2}, 0.05f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], &childTrigger);
}
