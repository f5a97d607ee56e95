/*
 * Checks the review flow, the link opener, the vibrator and the two event clients through what
 * they record, without a store, browser or device. The review and client tests run in an SdkWorld,
 * which supplies the settings file, the log folder and a reset of their shared state. The opener
 * and vibrator tests use no world, so they put the process-wide state back themselves.
 */
#include <gtest/gtest.h>

#include "platform/sdk/attribution_sdk.h"
#include "platform/sdk/event_analytics_sdk.h"
#include "platform/sdk/review_sdk.h"
#include "platform/sdk/url_opener.h"
#include "platform/sdk/vibrator.h"
#include "sdk_fixture.h"

TEST(ReviewManager, StepsCompleteAfterTheirLatencyWithTheConfiguredOutcome) {
    struct Case {
        const char* file;
        ReviewErrorCode request, launch;
    };
    // In the third row the failed request leaves nothing to launch, so the launch reports
    // InvalidRequest. In the last row an unknown error name counts as NoError.
    const Case cases[] = {
        {nullptr, ReviewErrorCode::NoError, ReviewErrorCode::NoError},
        {R"({"launch_error": "PlayStoreNotFound", "latency": 0.1})", ReviewErrorCode::NoError,
         ReviewErrorCode::PlayStoreNotFound},
        {R"({"request_error": "NoActiveNetwork"})", ReviewErrorCode::NoActiveNetwork, ReviewErrorCode::InvalidRequest},
        {R"({"request_error": "Nonsense"})", ReviewErrorCode::NoError, ReviewErrorCode::NoError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "defaults");
        SdkWorld w;
        if (c.file) w.data.Write("review.json", c.file);
        ReviewManager manager;
        auto request = manager.RequestReviewFlow();
        EXPECT_FALSE(request.isDone());
        // Covers both the default latency and the 0.1 s set by the second case.
        w.world.Advance(0.35);
        ASSERT_TRUE(request.isDone());
        EXPECT_EQ(request.Error(), c.request);
        // The result is passed on even after a failed request, which is how the InvalidRequest
        // case comes about.
        auto launch = manager.LaunchReviewFlow(request.GetResult());
        w.world.Advance(0.35);
        ASSERT_TRUE(launch.isDone());
        EXPECT_EQ(launch.Error(), c.launch);
        // The counters are static, and stay at 1 in each pass only because every new SdkWorld
        // resets them. Failed steps count too.
        EXPECT_EQ(ReviewManager::requests(), 1);
        EXPECT_EQ(ReviewManager::launches(), 1);
    }
    EXPECT_STREQ(ToString(ReviewErrorCode::PlayStoreNotFound), "PlayStoreNotFound");
}

TEST(UrlOpener, WithoutAWindowLinksAreLoggedAndRecordedNotLaunched) {
    UrlOpener::Reset();
    LogCapture log;
    EXPECT_TRUE(UrlOpener::Open("market://search?q=pub:Orvel"));
    EXPECT_EQ(UrlOpener::opened(), std::vector<std::string>{"market://search?q=pub:Orvel"});
    EXPECT_EQ(log.Count("open market://search?q=pub:Orvel (no window"), 1);
    UrlOpener::Reset();
}

TEST(Vibrator, SilentOffAMobileDeviceAndRecordingForTests) {
    // Installing null brings back the default device, whatever an earlier test left behind.
    VibratorDevice::Install(nullptr);
    Application::isMobilePlatform = false;
    auto& device = VibratorDevice::Current();
    EXPECT_FALSE(VibratorDevice::isMobile());
    EXPECT_FALSE(device.HasVibrator());
    device.Vibrate(50);  // nothing happens, nothing breaks
    device.Vibrate({0, 50, 50, 50});

    auto rec = std::make_unique<RecordingVibrator>();
    // Ownership moves into Install(), so this plain pointer is the only way to reach the recorded
    // calls. It must not be used after the Install(nullptr) at the end.
    auto* r = rec.get();
    VibratorDevice::Install(std::move(rec));
    VibratorDevice::Current().Init();
    VibratorDevice::Current().Vibrate(100);
    VibratorDevice::Current().Vibrate({0, 50, 50, 50}, -1);
    VibratorDevice::Current().Cancel();
    // Init() is recorded as well, so it takes index 0 and the first pulse is at index 1.
    ASSERT_EQ(r->calls.size(), 4u);
    EXPECT_EQ(r->calls[1].kind, "pulse");
    EXPECT_EQ(r->calls[1].milliseconds, 100);
    EXPECT_EQ(r->calls[2].pattern, (std::vector<long>{0, 50, 50, 50}));
    EXPECT_EQ(r->calls[2].repeat, -1);
    EXPECT_EQ(r->calls[3].kind, "cancel");
    VibratorDevice::Install(nullptr);
}

TEST(EventAnalyticsClient, WritesSessionStartAtInitAndDropsEventsBeforeIt) {
    SdkWorld w;
    auto client = EventAnalyticsClient::Instance();
    LogCapture log;
    // An event logged before Init() is lost rather than queued, so it is absent from the list
    // checked at the end.
    client->LogEvent("too_early");
    EXPECT_EQ(log.Count("not initialised; event too_early dropped"), 1);
    // Switched on before Init(), because that is the call that writes session_start.
    client->TrackSessionEvents(true);
    client->Init("0123456789abcdef0123456789abcdef");
    client->LogEvent("d0_first_open");
    client->LogEvent("with_props", {{"level", 3}});
    EXPECT_EQ(w.data.Events("analytics-events.jsonl"),
              (std::vector<std::string>{"session_start", "d0_first_open", "with_props"}));
}

TEST(AttributionClient, RecordsConnectsAndPurchasesWithoutTheKey) {
    SdkWorld w;
    const std::string key = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    auto client = AttributionClient::GetInstance(key);
    EXPECT_EQ(AttributionClient::GetInstance(key), client);
    client->Connect();
    client->LogTransaction({"gems", "USD", 2, 0.99, "", "receipt", "sig"});
    EXPECT_EQ(client->connects(), 1);
    ASSERT_EQ(client->transactions().size(), 1u);
    EXPECT_EQ(client->transactions()[0].signature, "sig");
    EXPECT_EQ(w.data.Events("attribution.jsonl"), (std::vector<std::string>{"connect", "purchase"}));
    std::ifstream in(w.data.File("attribution.jsonl"));
    std::string all((std::istreambuf_iterator<char>(in)), {});
    // Searches the whole file, so the key may not turn up in any field of either record.
    EXPECT_EQ(all.find(key), std::string::npos);
}
