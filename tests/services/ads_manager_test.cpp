/*
 * Runs AdsManager against an ad network whose latency, fill, caps and show failures each test
 * configures, with time moved on frame by frame. The hub is spawned after the network is
 * configured, and its first step initialises the services and requests the first interstitial.
 * Tests then show adverts, close them through the network and compare request counts, banner state
 * and callbacks. AdsManager keeps its state in static members, so the table-driven interstitial
 * tests build a fresh environment for each case. Delays are checked from both sides, just before
 * and just after they are due.
 */
#include "services/ads_manager.h"

#include <cmath>

#include "platform/ui/canvas.h"
#include "platform/ui/ui_rect.h"
#include "services/my_banner_place_holder.h"
#include "services_fixture.h"

namespace {
// Fixture whose hub is not spawned in advance, so that a test can choose the network's behaviour
// first.
struct AdsTest : ServicesTest {
    Hub hub;
    void Start(const AdNetworkSettings& s) {
        // Configured before the hub exists, because the hub's first step already requests an
        // interstitial under these settings.
        network().Configure(s);
        hub = SpawnHub();
        world().Step(1);  // the hub starts and initialises everything
    }
    void UntilReady() {
        for (int i = 0; i < 600 && !AdsManager::IsInterstitialAdReady(); ++i) world().Step(1);
        ASSERT_TRUE(AdsManager::IsInterstitialAdReady());
    }
};
}  // namespace

TEST_F(AdsTest, HubInitialisesAttributionCloudEventsThenAdsWithInterstitialAndBanner) {
    LogCapture log;
    Start(QuickAds());
    // Keeps only the initialise lines, in the order they were logged. The hub's and AdsManager's
    // lines end in varying text and are matched by prefix, the others in full.
    std::vector<std::string> order;
    for (const auto& line : log.Lines())
        if (line.rfind("[OrvelServices] Initialize", 0) == 0 || line == "[AttributionManager] Initialize" ||
            line == "[CloudAnalyticsManager] Initialize" || line == "[EventAnalyticsManager] Initialize" ||
            line.rfind("[AdsManager] Initialize", 0) == 0)
            order.push_back(line);
    // Each hub line stands directly before the line of the service it names, so one service has
    // begun before the next is announced.
    EXPECT_EQ(order, (std::vector<std::string>{
                         "[OrvelServices] Initialize AttributionManager", "[AttributionManager] Initialize",
                         "[OrvelServices] Initialize CloudAnalyticsManager", "[CloudAnalyticsManager] Initialize",
                         "[OrvelServices] Initialize EventAnalyticsManager", "[EventAnalyticsManager] Initialize",
                         "[OrvelServices] Initialize AdsManager",
                         "[AdsManager] Initialize rewarded: false, interstitial: true, banner: true"}));
    // No rewarded unit is registered, in line with the "rewarded: false" above.
    EXPECT_EQ(network().adUnits(), (std::vector<std::string>{"interstitial", "banner"}));
    EXPECT_TRUE(network().trackingNetworkState());
    EXPECT_EQ(network().interstitialLoadRequests(), 1);
    EXPECT_EQ(hub.hub->adsManager(), hub.ads);
    EXPECT_EQ(OrvelServices::Instance(), hub.hub);
    EXPECT_TRUE(AttributionManager::isIntialized);

    // A second hub destroys itself; the first stays.
    auto& second = Engine::Get().CreateObject("OrvelServices 2");
    // FlushAwake wakes the new component at once, so the duplicate is already destroyed without a
    // frame being stepped.
    second.AddComponent<OrvelServices>();
    Engine::Get().FlushAwake();
    EXPECT_TRUE(second.destroyed());
    EXPECT_EQ(OrvelServices::Instance(), hub.hub);
}

// 2, 4, 8, 16, 32, then 64 s between failed loads; a ready advert starts the sequence again.
TEST_F(AdsTest, FailedLoadsRetryWithDoublingDelaysUpTo64Seconds) {
    AdNetworkSettings s = QuickAds();
    // Seven failed loads give seven waits; the eighth load is the first to fill.
    s.failFirstLoads = 7;
    Start(s);
    // The hub's first step has already made the first request, so its time opens the list and each
    // later entry is a retry.
    std::vector<double> at{Time::time};
    int seen = network().interstitialLoadRequests();
    // The seven waits add up to 190 s; the 400 s limit ends the loop should the retries stop
    // coming.
    while (at.size() < 8 && Time::time < 400) {
        world().Step(1);
        if (network().interstitialLoadRequests() > seen) {
            seen = network().interstitialLoadRequests();
            at.push_back(Time::time);
        }
    }
    ASSERT_EQ(at.size(), 8u);
    const double expected[] = {2, 4, 8, 16, 32, 64, 64};
    for (int i = 0; i < 7; ++i) {
        double gap = at[i + 1] - at[i];
        EXPECT_GE(gap, expected[i] - 1e-3) << "retry " << i + 1;
        // A retry can only happen on a frame, so a gap may run slightly over its delay but not
        // under it.
        EXPECT_LE(gap, expected[i] + 0.05) << "retry " << i + 1;
    }
    world().Step(2);
    EXPECT_EQ(AdsManager::interstitialRetryAttempt, 0) << "the eighth load filled";
    ASSERT_TRUE(AdsManager::IsInterstitialAdReady());

    // The load after the next advert fails again: the first retry is 2 s later, not 64.
    AdNetworkSettings failing = network().settings();
    // Only fill changes in this copy of the current settings. The advert already loaded can still
    // be shown; it is the load after it that fails.
    failing.fill = false;
    network().Configure(failing);
    AdsManager::ShowInterstitialAd();
    world().Advance(2.05);
    ASSERT_TRUE(network().Close());
    world().Step(2);  // closed notice, then the next load, which fails
    EXPECT_EQ(AdsManager::interstitialRetryAttempt, 1);
    int before = network().interstitialLoadRequests();
    // 1.9 s and then 0.2 s put the retry between 1.9 and 2.1 s after the failure, which fits the
    // first delay of 2 s and not a continued 64 s.
    world().Advance(1.9);
    EXPECT_EQ(network().interstitialLoadRequests(), before);
    world().Advance(0.2);
    EXPECT_EQ(network().interstitialLoadRequests(), before + 1);
}

// An advert that cannot be shown must still run the caller's callback, since the caller waits for
// it to go on. This happens inside the call, with no frame stepped.
TEST(AdsManager, RefusedInterstitialCallsBackAtOnce) {
    struct Case {
        const char* name;
        bool capped;
        bool ready;
        const char* error;
        // Load requests the refused call itself adds: none when capped, as an advert is still
        // ready, and one when nothing is ready.
        int extraLoads;
    };
    const Case cases[] = {
        {"capped placement", true, true, "Interstitial placement DefaultInterstitial is capped", 0},
        {"nothing ready", false, false, "Interstitial is not ready; requesting one for the next time", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServicesEnv fresh;
        AdNetworkSettings s = fresh.QuickAds();
        if (c.capped) s.placements["DefaultInterstitial"].capped = true;
        // With a 60 s latency the hub's own load is still pending after the 0.1 s below, so
        // nothing is ready.
        if (!c.ready) s.loadLatency = 60;
        fresh.network().Configure(s);
        fresh.SpawnHub();
        fresh.world().Advance(0.1);
        // Makes sure the case really is in the state it names before the refusal is tested.
        ASSERT_EQ(fresh.network().IsInterstitialReady(), c.ready);
        int loads = fresh.network().interstitialLoadRequests();
        LogCapture log;
        int finished = 0;
        AdsManager::ShowInterstitialAd([&] { ++finished; });
        EXPECT_EQ(finished, 1) << "called back before the call returns";
        EXPECT_EQ(log.Count(c.error), 1);
        EXPECT_EQ(fresh.network().interstitialLoadRequests(), loads + c.extraLoads);
        EXPECT_FALSE(fresh.network().fullscreenShowing());
        fresh.world().Advance(3);
        EXPECT_EQ(finished, 1);
        // The stored callback is cleared too, so the end of a later advert cannot run it a second
        // time.
        EXPECT_FALSE(AdsManager::OnInterstitialAdFinished);
    }
}

// The banner goes just before a full-screen advert and the same kind comes back 3 s after it ends.
TEST(AdsManager, BannerIsDestroyedAroundAFullScreenAdvertAndRequestedAgain3sAfter) {
    enum class Banner { Smart, Standard, None };
    struct Case {
        const char* name;
        Banner banner;
        bool showFails;
    };
    const Case cases[] = {
        {"smart banner, advert closed", Banner::Smart, false},
        {"standard banner, advert closed", Banner::Standard, false},
        {"smart banner, show failed", Banner::Smart, true},
        {"no banner", Banner::None, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServicesEnv fresh;
        AdNetworkSettings s = fresh.QuickAds();
        // With this set the show is accepted and then fails by a notice, which must bring the
        // banner back just as a close does.
        s.showFails = c.showFails;
        fresh.network().Configure(s);
        fresh.SpawnHub();
        fresh.world().Step(1);
        if (c.banner == Banner::Smart) AdsManager::LoadAndShowSmartBannerAd();
        if (c.banner == Banner::Standard) AdsManager::LoadAndShowBannerAd();
        fresh.world().Step(2);
        auto& net = fresh.network();
        ASSERT_EQ(net.bannerVisible(), c.banner != Banner::None);
        ASSERT_TRUE(net.IsInterstitialReady());
        // Counted after the case's own banner has loaded, so any rise from here on is the reload.
        int bannerLoads = net.bannerLoadRequests();

        LogCapture log;
        int finished = 0;
        AdsManager::ShowInterstitialAd([&] { ++finished; });
        // The banner is gone as soon as the show call returns, before another frame runs.
        EXPECT_FALSE(net.bannerVisible());
        EXPECT_FALSE(AdsManager::isBannerAdActive);
        // Remembers that a banner has to come back; without one beforehand it stays false and
        // nothing is requested later.
        EXPECT_EQ(AdsManager::reloadAndShowBannerAd, c.banner != Banner::None);
        EXPECT_EQ(finished, 0) << "runs when the advert ends";
        // A failed show has no advert to close: its notice arrives with the next step.
        if (!c.showFails) {
            EXPECT_TRUE(net.fullscreenShowing());
            fresh.world().Advance(2.05);
            ASSERT_TRUE(net.Close());
        }
        fresh.world().Step(1);  // the closed or failed notice
        EXPECT_EQ(finished, 1);
        EXPECT_FALSE(AdsManager::reloadAndShowBannerAd);
        // Nothing is requested 2.9 s after the notice; the further 0.2 s passes the 3 s mark.
        fresh.world().Advance(2.9);
        EXPECT_EQ(net.bannerLoadRequests(), bannerLoads);
        fresh.world().Advance(0.2);
        if (c.banner == Banner::None) {
            EXPECT_EQ(net.bannerLoadRequests(), bannerLoads);
            EXPECT_FALSE(net.bannerVisible());
        } else {
            EXPECT_EQ(net.bannerLoadRequests(), bannerLoads + 1);
            // The reload must ask for the kind that was destroyed, not a fixed one.
            EXPECT_EQ(net.bannerSize(), c.banner == Banner::Smart ? BannerSize::Smart : BannerSize::Banner);
            EXPECT_EQ(AdsManager::isSmartBanner, c.banner == Banner::Smart);
            fresh.world().Step(2);
            EXPECT_TRUE(net.bannerVisible());
        }
        EXPECT_EQ(finished, 1) << "at most once";
        // The capture began after the hub's first load, so the single line is the request for the
        // following advert.
        EXPECT_EQ(log.Count("LoadInterstitial"), 1) << "the next advert is requested at once";
    }
}

TEST_F(AdsTest, RewardedVideoCallbacksEachRunOnceAndRefusalsFailAtOnce) {
    Start(QuickAds());
    int ok = 0, failed = 0, closed = 0;
    // The hub initialises without the rewarded unit: nothing is ever available.
    AdsManager::ShowRewardedAd([&] { ++ok; }, [&] { ++failed; }, [&] { ++closed; });
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(AdsManager::IsRewardedAdReady());

    // A second initialisation adds the rewarded unit, which the hub left out.
    AdsManager::Initialize(true, false, false);
    world().Step(2);
    ASSERT_TRUE(AdsManager::IsRewardedAdReady());
    AdsManager::LoadAndShowBannerAd();
    world().Step(1);
    // The counters carry on from the refused call, so failed must still be 1 at the end, while ok
    // and closed go from 0 to 1.
    AdsManager::ShowRewardedAd([&] { ++ok; }, [&] { ++failed; }, [&] { ++closed; });
    EXPECT_TRUE(AdsManager::reloadAndShowBannerAd);
    world().Advance(2.05);
    ASSERT_TRUE(network().Close());
    // Long enough for the notices, but short of the 3 s banner delay; the 2.5 s further down makes
    // 3.5 s in all.
    world().Advance(1);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(AdsManager::OnRewardedAdSucceeded);
    EXPECT_FALSE(AdsManager::OnRewardAdClosed);
    EXPECT_TRUE(AdsManager::OnRewardedAdFailed) << "stays until its own notice or the next show";
    world().Advance(2.5);
    EXPECT_TRUE(network().bannerVisible());
}

// The height is 50 or 90 density-independent pixels times dpi / 160. A smart banner takes 90 when
// the screen is over 720 pixels high, a standard one stays at 50.
TEST_F(AdsTest, BannerHeightFollowsKindScreenHeightAndDensity) {
    struct Case {
        bool smart;
        int height;
        float dpi;
        float expected;
    };
    // The first case gives 90 * 320 / 160 = 180, the last 50 * 480 / 160 = 150. Heights 720 and
    // 721 lie on either side of the smart banner's limit, which is counted in real pixels and not
    // scaled by density.
    const Case cases[] = {
        {true, 1280, 320, 180}, {true, 720, 160, 50}, {true, 721, 160, 90}, {false, 1280, 320, 100}, {false, 1920, 480, 150},
    };
    int savedH = Screen::height;
    float savedDpi = Screen::dpi;
    for (const auto& c : cases) {
        AdsManager::isSmartBanner = c.smart;
        Screen::height = c.height;
        Screen::dpi = c.dpi;
        EXPECT_FLOAT_EQ(AdsManager::GetBannerHeight(), c.expected) << c.height << " px, " << c.dpi << " dpi";
    }
    // A 960-pixel screen drawn at 0.6 of its pixels is still a tall screen.
    {
        // Clears the device height on leaving the block, so that it does not affect the
        // placeholder check that follows.
        struct Restore { ~Restore() { Screen::deviceHeight = 0; } } restore;
        AdsManager::isSmartBanner = true;
        Screen::deviceHeight = 960;
        Screen::height = 576;
        Screen::dpi = 96;
        // The device height of 960 picks the tall kind: 90 * 96 / 160 = 54. Going by the drawn
        // height of 576 would give 50 * 96 / 160 = 30.
        EXPECT_FLOAT_EQ(AdsManager::GetBannerHeight(), 54);
    }

    // The placeholder reserves that height in canvas units, keeping its width.
    Screen::width = 1080;
    Screen::height = 1920;
    Screen::dpi = 480;
    AdsManager::isSmartBanner = true;
    auto& canvasGo = Engine::Get().CreateObject("Canvas");
    canvasGo.AddComponent<Canvas>();
    auto& holder = Engine::Get().CreateObject("BannerPlace", &canvasGo.transform());
    auto& rect = holder.AddComponent<UIRect>();
    rect.sizeDelta = {700, 10};
    holder.AddComponent<MyBannerPlaceHolder>();
    world().Step(1);
    float scale = canvasGo.GetComponent<Canvas>()->ScaleFactor(Screen::size());
    // sizeDelta is in canvas units, so it is multiplied by the canvas scale to compare with
    // pixels: 90 * 480 / 160 = 270.
    EXPECT_FLOAT_EQ(rect.sizeDelta.y * scale, 270);
    EXPECT_FLOAT_EQ(rect.sizeDelta.x, 700);
    Screen::width = 540;
    Screen::height = savedH;
    Screen::dpi = savedDpi;
}

TEST_F(AdsTest, PauseIsPassedToTheNetwork) {
    Start(QuickAds());
    Engine::Get().SendApplicationPause(true);
    EXPECT_TRUE(network().paused());
    Engine::Get().SendApplicationPause(false);
    EXPECT_FALSE(network().paused());
}
