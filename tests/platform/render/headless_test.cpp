#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/render/renderer.h"
#include "platform/ui/model_renderer.h"
#include "platform/ui/particle_system.h"
#include "platform/ui/ui_factory.h"
#include "platform/ui/ui_system.h"

// Without a window there is no renderer, and a scene full of visuals runs the same.
TEST(HeadlessTwin, NoWindowMeansNoRendererAndNothingElseChanges) {
    Engine::Reset();
    ModelLibrary::Get().Register(ModelKit::Ground("h_ground", 1, Colors::white, Colors::black));
    Engine::Get().CreateObject("Ground").AddComponent<ModelRenderer>().model = "h_ground";
    auto& ps = Engine::Get().CreateObject("Fx").AddComponent<ParticleSystem>();
    ps.bursts = {{0, 5}};
    ps.Play();
    GameObject& canvas = UIFactory::CreateCanvas("HUD");
    int clicks = 0;
    UIFactory::CreateButton(canvas.transform(), "Go", "Go", Colors::white).onClick = [&] { ++clicks; };
    for (int i = 0; i < 10; ++i) Engine::Get().Frame(1.0 / 60);
    EXPECT_EQ(Renderer::Active(), nullptr);
    EXPECT_EQ(Engine::Get().FindSystem<Renderer>(), nullptr);
    EXPECT_EQ(ps.particleCount(), 5);
    EXPECT_TRUE(UISystem::Get().Click("Go"));
    EXPECT_EQ(clicks, 1);
    Engine::Reset();
}
