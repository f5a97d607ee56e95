// The match's top HUD stays clear of the banner advert on every screen shape: the banner is sized in
// density-independent pixels, the HUD in canvas units that scale with the screen.
#include <gtest/gtest.h>

#include <string>

#include "platform/sdk/ad_network.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_system.h"
#include "scenes/match_runner.h"
#include "support/test_world.h"

namespace {
const UIRect* RectNamed(const std::string& name) {
    for (UIRect* r : Engine::Get().FindObjectsOfType<UIRect>())
        if (r->gameObject().name == name) return r;
    return nullptr;
}
}  // namespace

TEST(BannerBand, TheLevelTextAndScoreboardStayBelowTheBannerOnEveryScreen) {
    struct Case {
        int width, height;
        float dpi;
        bool layoutBandHolds;  // the layout's own band is already the taller (the desktop window): it stays
    };
    const Case cases[] = {
        {540, 960, 160, true},     // the desktop window
        {390, 844, 160, false},    // a phone's viewport, one pixel per CSS pixel
        {585, 1266, 240, false},   // the same at the browser's capped pixel ratio of 1.5
        {1170, 2532, 480, false},  // a 19.5:9 phone at its full resolution
        {1080, 1920, 480, false},  // a 16:9 phone at 480 dpi
        {720, 1280, 320, false},   // a 16:9 phone at 320 dpi
    };
    for (const Case& c : cases) {
        const std::string where = std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                                  std::to_string(static_cast<int>(c.dpi)) + " dpi";
        TestWorld world;
        Screen::width = c.width;
        Screen::height = c.height;
        Screen::dpi = c.dpi;
        ASSERT_TRUE(MatchRunner::EnsurePersistent());
        MatchRunner runner;
        MatchRunOptions o;
        o.autopilot = false;
        ASSERT_TRUE(runner.Load(o)) << where;
        AdNetwork& ads = AdNetwork::Get();
        AdNetworkSettings quick;
        quick.bannerLatency = 0;
        ads.Configure(quick);
        ads.Init("key", {"banner"});
        ads.LoadBanner(BannerSize::Smart, BannerPosition::Top);
        ASSERT_TRUE(runner.RunUntil([&] { return ads.bannerVisible(); }, 10.0)) << where;
        runner.Step(2);
        UISystem::Get().UpdateLayout();

        const float bannerBottom = static_cast<float>(c.height) - ads.bannerHeightPx();  // y up, pixels
        const UIRect* band = RectNamed("TopHud");
        ASSERT_NE(band, nullptr) << where;
        EXPECT_LE(band->screenRect.yMax(), bannerBottom + 0.5f) << where;
        if (c.layoutBandHolds) {
            EXPECT_LT(band->screenRect.yMax(), bannerBottom - 0.5f) << where << ": the layout's band moved";
        }
        for (const char* name : {"LevelText", "ScoreBoardPanel"}) {
            const UIRect* r = RectNamed(name);
            ASSERT_NE(r, nullptr) << where << ": " << name;
            EXPECT_LE(r->screenRect.yMax(), bannerBottom + 0.5f) << where << ": " << name << " reaches under the banner";
        }
    }
    Screen::dpi = 160;
}
