// A crowded city in a real window (hidden; SDL's offscreen driver or an X server): 2,000 civilians and 500
// zombies of five shapes in eight hordes, every zombie's health bar showing, the rivals' names, the HUD and
// the effects all draw in at most 60 calls a frame, by instancing and by one batch for every bar.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/nav/nav_system.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/camera.h"
#include "zombie/core/zombie_resources.h"
#include "zombie/horde/zombie.h"
#include "zombie/leader/hp_show.h"
#include "zombie/leader/player.h"
#include "zombie/leader/smooth_follow.h"
#include "zombie/level/city_hud.h"
#include "zombie/level/city_level.h"
#include "zombie/level/game_manage.h"
#include "zombie/look/city_look.h"
#include "zombie/rival/enemy.h"

// Builds the city in a hidden window, packs it with civilians and zombies around the origin, then
// checks the renderer's counts for the last frame drawn. Level, random seed, content and the
// dressing hook are set before the city is built. Frames then run in three stages: two to settle
// the new city, ten after the crowd is placed, and three after every health bar has been
// triggered. The test skips itself where no GL window can be opened.
TEST(ZombieCityWindow, TwoThousandCiviliansAndFiveHundredZombiesDrawInAtMostSixtyCalls) {
    Engine::Reset();
    Prefs::Close();
    Prefs::SetInt("level", 7);  // seven rivals
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as none. A driver already named in SDL_VIDEODRIVER is kept.
    if ((!display || !*display) && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Window window;
    WindowOptions wo;
    wo.hidden = true;
    wo.vsync = false;
    wo.width = 960;
    wo.height = 540;
    std::string err;
    if (!window.Open(wo, &err)) GTEST_SKIP() << "no GL window (offscreen driver or Xvfb): " << err;

    Random::InitState(3);
    auto content = ZombieContent::Default();
    ASSERT_TRUE(content);
    NavSystem::Get().SetNavMesh(CityNavMesh(content->city));
    ZombieResources::Install(content);
    // Set before the city is built so that objects instantiated from here on pass through it. It
    // is a static hook and outlives this test unless cleared at the end.
    ZombieResources::onInstantiate = CityLook::Dress;
    CityObjects objs = BuildCityObjects(*content);
    CityLook::DressCity(content->city.groundMin, content->city.groundMax);
    BuildCityHud(*objs.manage);
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            window.PumpEvents();
            Engine::Get().Frame(1.0 / 50);
            // The last frame of each run stays unpresented, because a swap may leave the back
            // buffer undefined and the screenshot needs it intact.
            if (i + 1 < n) window.Present();
        }
    };
    frames(2);
    // A wide view over the middle of the city, where everything is placed.
    GameObject* cam = Engine::Get().FindWithTag("MainCamera");
    ASSERT_NE(cam, nullptr);
    cam->transform().SetPosition({0, 46, -34});
    cam->transform().LookAt({0, 0, 0});
    if (auto* f = cam->GetComponent<smoothFollow>()) f->SetEnabled(false);  // the view stays put

    std::vector<Transform*> leads{&objs.leader->transform()};
    for (auto& r : objs.manage->rivals)
        if (r) leads.push_back(&r->transform());
    ASSERT_EQ(leads.size(), 8u);
    // Spreads n places over a w by d rectangle centred on the origin, row by row. For 2000 in 60
    // by 40, the root of 3000 is 54.8, giving 55 columns and 37 rounded-up rows, so i = 56 lands
    // in column 1, row 1, near (-28.9, 0, -18.9). The added 1 keeps the column count above zero.
    auto spot = [](int i, int n, float w, float d) {
        const int cols = static_cast<int>(std::sqrt(static_cast<float>(n) * w / d)) + 1;
        return glm::vec3(-w / 2 + w * static_cast<float>(i % cols) / static_cast<float>(cols), 0,
                         -d / 2 + d * static_cast<float>(i / cols) / static_cast<float>((n + cols - 1) / cols));
    };
    const auto civilians = ZombieResources::PeopleTemplates();
    for (int i = 0; i < 2000; ++i)
        ZombieResources::Instantiate(civilians[static_cast<size_t>(i) % civilians.size()], spot(i, 2000, 60, 40));
    const auto types = ZombieResources::ZombieTemplates();
    std::vector<zombie*> horde;
    int existing = 0;
    // Zombies the city already holds count towards the 500, so the loop below only tops them up.
    for (GameObject* go : Engine::Get().FindGameObjectsWithTag("zombie")) existing += go->GetComponent<zombie>() != nullptr;
    for (int i = existing; i < 500; ++i) {
        GameObject* go = ZombieResources::Instantiate(types[static_cast<size_t>(i) % types.size()], spot(i, 500, 50, 30));
        auto* z = go->GetComponent<zombie>();
        Transform* lead = leads[static_cast<size_t>(i) % leads.size()];
        z->target.Reset(lead);
        z->zombieObj = types;
        z->level = 5;
        z->isPlayer = lead == leads[0];
        z->body.color = z->isPlayer ? objs.leader->zombieColor.color : objs.manage->zombieColor[static_cast<size_t>(i) % 7].color;
    }
    frames(10);  // past the bars' 0.1 s of taking their full life
    int bars = 0;
    for (GameObject* go : Engine::Get().FindGameObjectsWithTag("zombie"))
        if (auto* hp = go->GetComponent<HPshow>()) {
            // The flag is read straight after the hit, so the tally covers bars switched on here,
            // before the next frame runs.
            hp->hit(1);
            bars += hp->bloodPlayDO;
        }
    EXPECT_GE(bars, 450);
    frames(3);
    Renderer* r = Renderer::Active();
    ASSERT_NE(r, nullptr);
    const auto& st = r->lastFrame();
    std::printf("crowded city frame: %d draw calls, %d instances, %d models drawn, %d culled, %d bars shown\n",
                st.drawCalls, st.instances, st.models, st.culled, bars);
    // Guards the limit below: a view that missed or culled the crowd would meet 60 calls without
    // proving anything.
    EXPECT_GT(st.models, 2000);
    EXPECT_LE(st.drawCalls, 60);
    std::filesystem::create_directories(std::string(SC_TEST_OUTPUT) + "/zombie_window");
    EXPECT_TRUE(r->SaveScreenshot(std::string(SC_TEST_OUTPUT) + "/zombie_window/crowded_city.png"));
    window.Present();
    ZombieResources::onInstantiate = nullptr;
    Engine::Reset();  // the renderer goes while its context still exists
    window.Close();
    Prefs::Close();
}
