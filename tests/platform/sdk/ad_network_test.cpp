/*
 * Drives the advert network on a simulated clock and checks loading, showing, placement caps and
 * the banner. Tests give it settings through ads.json or Configure before calling Init, then
 * advance the world and compare the fixture's counters with what should have happened by then.
 * Notices are delivered on frames and not inside the call that causes them, so a test has to step
 * the world before it reads a counter. The banner tests also set the static Screen values, which
 * outlive a single test.
 */
#include "platform/sdk/ad_network.h"

#include <gtest/gtest.h>

#include "platform/ui/ui_types.h"
#include "sdk_fixture.h"

namespace {
struct AdNetworkTest : ::testing::Test {
    // Members are initialised in this order, so the world exists before the network is fetched and
    // the handlers are added.
    SdkWorld w;
    AdNetwork& ads = AdNetwork::Get();
    int ready = 0, loadFailed = 0, showFailed = 0, closed = 0;
    // Load and show failures both write here, so it holds whichever came last.
    AdError lastError;
    AdNetworkTest() {
        ads.onInterstitialAdReady.Add([this] { ++ready; });
        ads.onInterstitialAdLoadFailed.Add([this](AdError e) { ++loadFailed; lastError = e; });
        ads.onInterstitialAdShowFailed.Add([this](AdError e) { ++showFailed; lastError = e; });
        ads.onInterstitialAdClosed.Add([this] { ++closed; });
    }
    void Init() { ads.Init("key", {"interstitial", "banner"}); }
};
}  // namespace

TEST_F(AdNetworkTest, SettingsFileTunesTheNetworkAndBadFieldsAreNamedAndKeepDefaults) {
    // The file mixes good fields with three bad ones: a string for a flag, a negative time and a
    // number where a placement object belongs. Each bad field is refused by itself, and its
    // neighbours still take effect.
    w.data.Write("ads.json", R"({"load_latency": 0.25, "fail_first_loads": 2, "fill": "yes",
        "close_after": -3, "load_error": {"code": 77, "description": "empty"},
        "placements": {"DefaultInterstitial": {"max_per_session": 1}, "Bad": 5}})");
    LogCapture log;
    Init();
    const auto& s = ads.settings();
    EXPECT_DOUBLE_EQ(s.loadLatency, 0.25);
    EXPECT_EQ(s.failFirstLoads, 2);
    EXPECT_TRUE(s.fill) << "a string is not a flag: the default stays";
    EXPECT_DOUBLE_EQ(s.closeAfter, 2.0) << "out of range: the default stays";
    EXPECT_EQ(s.loadError.code, 77);
    EXPECT_EQ(s.placements.at("DefaultInterstitial").maxPerSession, 1);
    EXPECT_EQ(s.placements.count("Bad"), 0u);
    EXPECT_EQ(log.Count("ads.json: field \"fill\""), 1);
    EXPECT_EQ(log.Count("ads.json: field \"close_after\""), 1);
    EXPECT_EQ(log.Count("field \"placements.Bad\""), 1);
}

TEST_F(AdNetworkTest, GarbageSettingsFileFallsBackToDefaults) {
    // A hundred brackets that are never closed test deep nesting as well as bad syntax; the whole
    // file is dropped with one log line.
    w.data.Write("ads.json", std::string(100, '[') + "oops");
    LogCapture log;
    Init();
    EXPECT_DOUBLE_EQ(ads.settings().loadLatency, 1.0);
    EXPECT_EQ(log.Count("ads.json"), 1);
}

TEST_F(AdNetworkTest, LoadsTakeTheirLatencyAndFailAsConfigured) {
    AdNetworkSettings s;
    s.loadLatency = 0.5;
    s.failFirstLoads = 1;
    ads.Configure(s);
    Init();
    ads.LoadInterstitial();
    // The clock stops at 0.45 and then 0.55 seconds, on either side of the 0.5 second latency. The
    // error code is the one reported when the settings leave loadError alone.
    w.world.Advance(0.45);
    EXPECT_EQ(loadFailed, 0);
    w.world.Advance(0.1);
    EXPECT_EQ(loadFailed, 1);
    EXPECT_EQ(lastError.code, 509);
    ads.LoadInterstitial();
    ads.LoadInterstitial();  // one load at a time
    w.world.Advance(0.6);
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(ads.IsInterstitialReady());
}

TEST_F(AdNetworkTest, InterstitialClosesOnlyAfterItsCloseControlAppears) {
    AdNetworkSettings s;
    s.loadLatency = 0;
    ads.Configure(s);
    Init();
    ads.LoadInterstitial();
    // Even with no latency the load finishes on a frame, not inside LoadInterstitial.
    w.world.Step(2);
    ASSERT_TRUE(ads.IsInterstitialReady());
    ads.ShowInterstitial("DefaultInterstitial");
    EXPECT_EQ(ads.fullscreen(), AdNetwork::Fullscreen::Interstitial);
    EXPECT_FALSE(ads.IsInterstitialReady()) << "a shown advert is used up";
    // The close time is left at its default of 2 seconds, so 1.9 is too early and 2.05 is enough.
    w.world.Advance(1.9);
    EXPECT_FALSE(ads.CanClose());
    EXPECT_FALSE(ads.Close());
    w.world.Advance(0.15);
    EXPECT_TRUE(ads.Close());
    EXPECT_FALSE(ads.fullscreenShowing());
    EXPECT_EQ(closed, 0) << "notices come on the next frame";
    w.world.Step(1);
    EXPECT_EQ(closed, 1);
}

TEST_F(AdNetworkTest, PlacementCappingBySessionCountPacingAndFlag) {
    AdNetworkSettings s;
    s.loadLatency = 0;
    s.autoCloseAfter = 0;  // closes as soon as it may (close_after 2 s)
    s.placements["once"].maxPerSession = 1;
    s.placements["paced"].pacingSeconds = 10;
    s.placements["off"].capped = true;
    ads.Configure(s);
    Init();
    // The 2.1 seconds outlast the 2 second close time, so the advert has closed itself before the
    // next load begins.
    auto showOnce = [&](const std::string& placement) {
        ads.LoadInterstitial();
        w.world.Step(2);
        ads.ShowInterstitial(placement);
        w.world.Advance(2.1);
    };
    EXPECT_TRUE(ads.IsInterstitialPlacementCapped("off"));
    EXPECT_FALSE(ads.IsInterstitialPlacementCapped("once"));
    showOnce("once");
    EXPECT_TRUE(ads.IsInterstitialPlacementCapped("once"));
    showOnce("paced");
    EXPECT_TRUE(ads.IsInterstitialPlacementCapped("paced"));
    // This makes 10.1 seconds since the show but at most 8.1 since the close, so the 10 second
    // pacing must run from the show.
    w.world.Advance(8.0);
    EXPECT_FALSE(ads.IsInterstitialPlacementCapped("paced"));
    EXPECT_FALSE(ads.IsInterstitialPlacementCapped("unlisted"));
    // Showing a capped placement fails with a notice and keeps the loaded advert.
    ads.LoadInterstitial();
    w.world.Step(2);
    ads.ShowInterstitial("off");
    w.world.Step(1);
    EXPECT_EQ(showFailed, 1);
    EXPECT_EQ(lastError.code, 524);
    EXPECT_TRUE(ads.IsInterstitialReady());
}

// A page renders the screen at a scale that moves with the frame time: the banner keeps the screen's size
// in dp whatever the drawable's height, and only the screen's own height picks the tall size.
TEST_F(AdNetworkTest, BannerSizeFollowsTheScreenNotTheRenderScale) {
    struct Case { const char* name; float screenHeight; float dp; };
    const Case cases[] = {
        {"phone, 844 CSS px at ratio 3", 2532, 90},
        {"desktop page, 960 CSS px", 960, 90},
        {"short window, 700 px", 700, 50},
    };
    // The destructor also runs when the ASSERT below returns early, so the device height goes back
    // to 0 either way.
    struct Restore { ~Restore() { Screen::deviceHeight = 0; } } restore;
    Init();
    ads.LoadBanner(BannerSize::Smart, BannerPosition::Top);
    w.world.Advance(1.0);
    ASSERT_TRUE(ads.bannerVisible());
    for (const Case& c : cases) {
        for (float scale : {1.0f, 0.8f, 0.6f, 0.3f}) {
            SCOPED_TRACE(std::string(c.name) + ", scale " + std::to_string(scale));
            // For the phone at scale 0.6 the dpi is 96, so a 90 dp banner is 54 pixels, and 54 /
            // 0.6 is 90 again. The desktop page at scale 0.3 is only 288 pixels high yet must keep
            // the tall size.
            Screen::deviceHeight = c.screenHeight;
            Screen::height = static_cast<int>(c.screenHeight * scale);
            Screen::dpi = 160.f * scale;
            EXPECT_FLOAT_EQ(ads.bannerHeightPx() / scale, c.dp);
        }
    }
}

TEST_F(AdNetworkTest, BannerAskedBeforeInitLoadsAtInitAndHasTheScreensHeight) {
    AdNetworkSettings s;
    s.bannerLatency = 0.3;
    ads.Configure(s);
    ads.LoadBanner(BannerSize::Smart, BannerPosition::Top);
    // The wait is longer than the banner's latency, which shows that the latency runs from Init
    // and not from the request.
    w.world.Advance(1.0);
    EXPECT_FALSE(ads.bannerVisible());
    Init();
    w.world.Advance(0.35);
    ASSERT_TRUE(ads.bannerVisible());
    Screen::height = 1280;
    Screen::dpi = 320;
    // At 320 dpi one dp is two pixels, so 90 dp is 180.
    EXPECT_FLOAT_EQ(ads.bannerHeightPx(), 180);
    ads.HideBanner();
    EXPECT_FALSE(ads.bannerVisible());
    EXPECT_FLOAT_EQ(ads.bannerHeightPx(), 0);
    // Hiding keeps the loaded banner, so it returns at once with no new load.
    ads.DisplayBanner();
    EXPECT_TRUE(ads.bannerVisible());
    ads.DestroyBanner();
    EXPECT_FALSE(ads.bannerVisible());
    EXPECT_EQ(ads.bannerDestroys(), 1);
    Screen::height = 960;
    Screen::dpi = 160;
}
