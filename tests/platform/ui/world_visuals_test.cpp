/*
 * Checks the parts of the visuals that can be measured without drawing: camera projection and the
 * choice of main camera, particle counts and motion, and model lookup by name. Each test starts
 * from a reset engine and a 540 x 960 screen, so the screen centre is (270, 480). Particles are
 * advanced either by whole engine frames, which follow Time::timeScale, or by a direct Simulate
 * call.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/ui/camera.h"
#include "platform/ui/model.h"
#include "platform/ui/model_renderer.h"
#include "platform/ui/particle_system.h"
#include "platform/ui/visual_system.h"

namespace {
class WorldVisuals : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Screen::width = 540;
        Screen::height = 960;
    }
    void TearDown() override { Engine::Reset(); }
};
}  // namespace

TEST_F(WorldVisuals, CameraProjectsAndUnprojectsScreenPoints) {
    GameObject& go = Engine::Get().CreateObject("Main Camera");
    go.tag = "MainCamera";
    auto& cam = go.AddComponent<Camera>();
    go.transform().SetPosition({0, 10, -10});
    go.transform().LookAt({0, 0, 0});
    EXPECT_EQ(Camera::main(), &cam);

    glm::vec3 s = cam.WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(s.x, 270, 1e-2f);
    EXPECT_NEAR(s.y, 480, 1e-2f);
    // z is the depth in front of the camera. The camera looks straight at the origin, so it equals
    // the distance: sqrt(10 * 10 + 10 * 10), about 14.14.
    EXPECT_NEAR(s.z, std::sqrt(200.f), 1e-3f);
    // Right of the target shows right of the centre, farther away shows higher up.
    EXPECT_GT(cam.WorldToScreenPoint({1, 0, 0}).x, 270);
    EXPECT_GT(cam.WorldToScreenPoint({0, 0, 3}).y, 480);
    EXPECT_LT(cam.WorldToScreenPoint({0, 0, -30}).z, 0);  // behind the camera

    for (glm::vec2 p : {glm::vec2(10, 20), glm::vec2(500, 900), glm::vec2(270, 480)}) {
        Ray r = cam.ScreenPointToRay(p);
        // Solves origin.y + t * direction.y = 0, which needs a ray that is not level. Projecting
        // the ground point must then give back the pixel the ray came from.
        float t = -r.origin.y / r.direction.y;  // the ground plane
        glm::vec3 back = cam.WorldToScreenPoint(r.GetPoint(t));
        EXPECT_NEAR(back.x, p.x, 1e-2f);
        EXPECT_NEAR(back.y, p.y, 1e-2f);
    }
    cam.fieldOfView = 30;  // a narrower view spreads the same point further from the centre
    float narrow = cam.WorldToScreenPoint({1, 0, 0}).x;
    cam.fieldOfView = 60;
    EXPECT_GT(narrow, cam.WorldToScreenPoint({1, 0, 0}).x);
}

TEST_F(WorldVisuals, MainCameraPrefersTheTaggedOneAndIgnoresInactive) {
    GameObject& a = Engine::Get().CreateObject("A");
    auto& ca = a.AddComponent<Camera>();
    GameObject& b = Engine::Get().CreateObject("B");
    b.tag = "MainCamera";
    auto& cb = b.AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), &cb);
    // The tag is a preference, not a condition: with the tagged camera inactive, the untagged one
    // takes over.
    b.SetActive(false);
    EXPECT_EQ(Camera::main(), &ca);
    // The destroyed camera drops out without a frame in between, and B is still inactive, so none
    // is left.
    Engine::Get().Destroy(a);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(WorldVisuals, ParticleBurstsLiveTheirLifetimeInHeadlessFrames) {
    GameObject& go = Engine::Get().CreateObject("Confetti");
    auto& ps = go.AddComponent<ParticleSystem>();
    // Each burst is a time and a count, and the list need not be in time order. With a lifetime of
    // 1 s, 40 live from 0 to 1 s and 30 from 0.5 to 1.5 s: 40 at the start, 70 at 0.6 s, 30 at 1.1
    // s, none at 1.6 s.
    ps.bursts = {{0.5f, 30}, {0, 40}};
    ps.startLifetime = {1, 1};
    ps.gravityModifier = 1;
    ps.duration = 1;
    ps.Play();
    EXPECT_EQ(ps.particleCount(), 40);  // the burst at 0 leaves at once
    float y0 = ps.particles()[0].position.y;
    for (int i = 0; i < 36; ++i) Engine::Get().Frame(1.0 / 60);  // 0.6 s
    EXPECT_EQ(ps.particleCount(), 70);
    EXPECT_FALSE(ps.particles().empty());
    for (int i = 0; i < 30; ++i) Engine::Get().Frame(1.0 / 60);  // 1.1 s: the first burst is gone
    EXPECT_EQ(ps.particleCount(), 30);
    // Playing ends with the 1 s duration although 30 particles are still in the air; IsAlive turns
    // false once those are gone too.
    EXPECT_FALSE(ps.isPlaying());
    for (int i = 0; i < 30; ++i) Engine::Get().Frame(1.0 / 60);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.IsAlive());
    (void)y0;

    Time::timeScale = 0;  // paused: scaled effects stand still
    ps.Play();
    // Two seconds of frames, twice the lifetime, and the burst at 0 has neither died nor been
    // joined by the one at 0.5 s.
    for (int i = 0; i < 120; ++i) Engine::Get().Frame(1.0 / 60);
    EXPECT_EQ(ps.particleCount(), 40);
    // The time scale is shared by the whole process, so it is put back before the test ends.
    Time::timeScale = 1;
}

TEST_F(WorldVisuals, ParticleCapAndGravity) {
    GameObject& go = Engine::Get().CreateObject("Sparks");
    auto& ps = go.AddComponent<ParticleSystem>();
    ps.maxParticles = 25;
    // Without a starting speed, gravity is the one source of velocity: -9.81 * 2 * 0.1 = -1.962
    // after a single step.
    ps.startSpeed = {0, 0};
    ps.gravityModifier = 2;
    ps.Emit(100);
    EXPECT_EQ(ps.particleCount(), 25);
    ps.Simulate(0.1f);
    EXPECT_NEAR(ps.particles()[0].velocity.y, -9.81f * 2 * 0.1f, 1e-4f);
}

TEST_F(WorldVisuals, ReRegisteringAModelKeepsRenderersPointingAtIt) {
    const ModelDescription& a = ModelLibrary::Get().Register(ModelKit::Ground("cube_t", 0.4f, Colors::white, Colors::white));
    GameObject& go = Engine::Get().CreateObject("Cube");
    auto& mr = go.AddComponent<ModelRenderer>();
    mr.model = "cube_t";
    EXPECT_EQ(mr.description(), &a);
    // Registering the same name again must overwrite the entry in place, as the reference taken
    // above and any renderer's lookup rely on its address staying the same.
    const ModelDescription& b = ModelLibrary::Get().Register(ModelKit::Ground("cube_t", 0.8f, Colors::white, Colors::white));
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(mr.description()->parts[0].scale.x, 0.8f);
    mr.model = "nothing";
    EXPECT_EQ(mr.description(), nullptr);
    mr.SetColor(2, Colors::black);  // slots below keep the defaults
    EXPECT_EQ(mr.SlotColor(0), Colors::white);
    EXPECT_EQ(mr.SlotColor(2), Colors::black);
    // The renderer stays listed even though its model name now resolves to nothing.
    EXPECT_EQ(VisualSystem::Get().models().size(), 1u);
}
