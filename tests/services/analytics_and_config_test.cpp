/*
 * Follows the cloud, event, attribution and version services from launch, with stepped time and a
 * recorded event list for each analytics service. The cloud SDK's behaviour and the remote values
 * come from JSON files written before the hub is spawned. Cloud readiness decides when remote
 * values reach GameConfig and when the first-open event is sent and saved. Other tests seed a save
 * of an earlier launch, or create a single component without the hub.
 */
#include "services_fixture.h"

namespace {
// Fixture that starts the hub with optional cloud and remote documents; a null argument writes no
// file.
struct AnalyticsTest : ServicesTest {
    Hub hub;
    GameConfig* config = nullptr;
    void Start(const char* cloudJson = nullptr, const char* remoteDoc = nullptr) {
        // Both files must be in place before SpawnHub, so that the services find them when they
        // start.
        if (cloudJson) w.data.Write("cloud.json", cloudJson);
        if (remoteDoc) w.data.Write("remote-config.json", remoteDoc);
        network().Configure(QuickAds());
        hub = SpawnHub();
        config = GameConfig::Instance();
        world().Step(1);
    }
    // The order is first advert level, advert interval, rating level; the untouched defaults read
    // (3, 0, 2).
    std::tuple<int, int, int> Values() const {
        return {config->level_to_show_ad, config->level_interval_to_show_ad, config->level_to_show_rating};
    }
};
}  // namespace

TEST_F(AnalyticsTest, RemoteValuesReplaceTheDefaultsOnlyOnceActivated) {
    // level_to_show_ad is left out on purpose, so it must still read 3 after activation.
    Start(nullptr, R"({"level_interval_to_show_ad": 2, "level_to_show_rating": 4})");
    EXPECT_EQ(Values(), std::make_tuple(3, 0, 2));
    EXPECT_FLOAT_EQ(config->defaultSpeed, 3.5f);
    EXPECT_FLOAT_EQ(config->heavySpeed, 3.0f);
    world().Advance(0.45);
    EXPECT_FALSE(CloudAnalyticsManager::isCloudReady());
    world().Advance(0.45);  // ready at 0.5 s, first fetch done at 0.8 s
    EXPECT_TRUE(CloudAnalyticsManager::isCloudReady());
    EXPECT_NE(hub.cloud->cloudApp, nullptr);
    EXPECT_EQ(Values(), std::make_tuple(3, 0, 2)) << "fetched but not yet activated";
    // About 1.4 s after the start the second fetch has been made and the values are in force.
    world().Advance(0.5);
    EXPECT_EQ(Values(), std::make_tuple(3, 2, 4)) << "an absent remote key answers with its default";
    EXPECT_EQ(CloudSdk::Instance().RemoteConfig().fetches(), 2);
}

TEST_F(AnalyticsTest, RemoteValueBeyond32BitsKeepsTheCurrentValue) {
    LogCapture log;
    // 4294967299 is 2^32 + 3. Cut to 32 bits it would read 3, the same as the default, so the log
    // line is what shows the value was refused.
    Start(nullptr, R"({"level_to_show_ad": 4294967299, "level_to_show_rating": 5})");
    world().Advance(2);
    EXPECT_EQ(Values(), std::make_tuple(3, 0, 5));
    EXPECT_EQ(log.Count("remote value of level_to_show_ad is out of range"), 1);
}

TEST_F(AnalyticsTest, FailedDependencyCheckLeavesDefaultsAndFirstOpenWaitingForever) {
    LogCapture log;
    Start(R"({"dependency_status": "UnavailableUpdaterequired"})", R"({"level_interval_to_show_ad": 2})");
    auto& save = SaveController::Instance()->GetSaveData();
    EXPECT_EQ(save.day0, now) << "the first launch is recorded before the wait";
    // Far beyond the 0.5 s in which the cloud normally gets ready, to show the wait does not time
    // out.
    world().Advance(60);
    EXPECT_EQ(log.Count("Could not resolve all cloud SDK dependencies: UnavailableUpdaterequired"), 1);
    EXPECT_FALSE(CloudAnalyticsManager::isCloudReady());
    EXPECT_EQ(Values(), std::make_tuple(3, 0, 2));
    EXPECT_EQ(CloudSdk::Instance().RemoteConfig().fetches(), 0);
    EXPECT_TRUE(Only(CloudEvents(), "d0_").empty());
    // The event service gets no first open either, as the launch event waits for the cloud SDK.
    EXPECT_TRUE(Only(EventEvents(), "d0_").empty());
    // day0 was set in memory only; it is written with the first-open event, which never came.
    EXPECT_FALSE(Prefs::HasKey("save")) << "nothing reached a save point";
}

TEST_F(AnalyticsTest, FirstOpenWithACloudSdkReadyLateIsSentToBothAndSaved) {
    // The check takes 3 s: at 2.9 s nothing is sent or saved, at 3.1 s both services have the
    // event.
    Start(R"({"dependency_delay": 3})");
    EXPECT_EQ(SaveController::Instance()->GetSaveData().day0, now);
    world().Advance(2.9);
    EXPECT_TRUE(Only(EventEvents(), "d0_").empty());
    EXPECT_FALSE(Prefs::HasKey("save"));
    world().Advance(0.2);
    EXPECT_EQ(Only(CloudEvents(), "d0_"), std::vector<std::string>{"d0_first_open"});
    EXPECT_EQ(Only(EventEvents(), "d0_"), std::vector<std::string>{"d0_first_open"});
    ASSERT_TRUE(Prefs::HasKey("save"));
    // Parsed from the stored text rather than the live object, to show that day0 really was
    // written.
    auto stored = SaveData::FromJson(Prefs::GetString("save"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->day0, now);
}

TEST_F(AnalyticsTest, FunnelEventsOnlyOnTheLaunchDayAndForLevelsOneToTen) {
    struct Case {
        const char* name;
        int64_t day0Offset;  // seconds before now of the recorded first open
        std::vector<std::string> expected;
    };
    // Three hours back is meant to fall on the same calendar day as the fixture's clock; 36 hours
    // back falls on an earlier day whatever the hour. Neither case expects d0_first_open, because
    // the save already records a first open.
    const Case cases[] = {
        {"second launch on the same day", 3 * 3600, {"d0_level1_enter", "d0_level10_win"}},
        {"a later calendar day", 36 * 3600, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServicesEnv env;
        SaveController* save = nullptr;
        {
            // The save is created and stored before the hub is spawned, so the hub's launch check
            // finds an existing day0 and not a first launch.
            auto& e = Engine::Get();
            e.CreateObject("SaveController").AddComponent<SaveController>();
            e.FlushAwake();
            save = SaveController::Instance();
            save->GetSaveData().day0 = env.now - c.day0Offset;
            save->Save();
        }
        env.network().Configure(env.QuickAds());
        env.SpawnHub();
        env.world().Advance(1);
        // Levels 1 and 10 are the ends of the range; 11 and 0 lie just outside and must send
        // nothing, even on the launch day.
        TrackingManager::TrackLevelEnter(1);
        TrackingManager::TrackLevelEnter(11);
        TrackingManager::TrackLevelEnter(0);
        TrackingManager::TrackLevelWin(10);
        env.world().Advance(1);
        EXPECT_EQ(ServicesTest::Only(env.CloudEvents(), "d0_"), c.expected);
        EXPECT_EQ(ServicesTest::Only(env.EventEvents(), "d0_"), c.expected);
    }
}

TEST_F(AnalyticsTest, LogEventNeverFailsOutwardAndPushNoticesAreLoggedWithoutTheToken) {
    LogCapture log;
    // No client exists yet, so the call must return normally and leave only a log line.
    EventAnalyticsManager::LogEvent("before_any_client");
    EXPECT_EQ(log.Count("[EventAnalyticsManager] LogEvent before_any_client before Initialize"), 1);
    Start();
    world().Advance(1);
    EXPECT_EQ(log.Count("[CloudAnalyticsManager] Received a push registration token"), 1);
    // Searches every captured line, since the token must not slip out through another message
    // either.
    for (const auto& line : log.Lines()) EXPECT_EQ(line.find("tok-"), std::string::npos) << line;
    CloudSdk::Instance().DeliverMessage({"publisher", {}});
    world().Step(1);
    EXPECT_EQ(log.Count("[CloudAnalyticsManager] Received a push message from publisher"), 1);
}

TEST_F(AnalyticsTest, AttributionConnectsAtStartOrOnTheFirstResume) {
    auto& e = Engine::Get();
    auto& m = e.CreateObject("AttributionManager").AddComponent<AttributionManager>();
    e.FlushAwake();
    // The manager runs here without a hub to initialise it, so one frame alone leaves it
    // unconnected.
    world().Step(1);
    EXPECT_EQ(AttributionManager::instance(), &m);
    // Going into the background does not connect; the first return does, and a second return must
    // not connect again.
    e.SendApplicationPause(true);
    EXPECT_FALSE(AttributionManager::isIntialized);
    e.SendApplicationPause(false);
    ASSERT_TRUE(AttributionManager::isIntialized);
    EXPECT_EQ(AttributionManager::attributionClient->connects(), 1);
    e.SendApplicationPause(false);
    EXPECT_EQ(AttributionManager::attributionClient->connects(), 1);
    // The two stores identify a purchase differently: the Android record carries a signature and
    // no transaction id, the iOS record the reverse.
    m.LogAndroidPurchase("gems", "EUR", 1, 1.99, "receipt", "signature");
    m.LogIosPurchase("gems", "EUR", 1, 1.99, "tx-1", "receipt");
    auto t = AttributionManager::attributionClient->transactions();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_TRUE(t[0].transactionId.empty());
    EXPECT_EQ(t[0].signature, "signature");
    EXPECT_EQ(t[1].transactionId, "tx-1");
    EXPECT_TRUE(t[1].signature.empty());
}

TEST_F(AnalyticsTest, FirstVersionMarkerToStartFixesTheValues) {
    // Values unlike either marker's, so that a fallback to the build settings would show up in the
    // checks.
    BuildSettings b;
    b.buildVersion = "9.9";
    b.buildNumber = "99";
    BuildSettings::Set(b);
    auto& e = Engine::Get();
    auto& first = e.CreateObject("Marker A").AddComponent<VersionMarker>();
    // Filled in before FlushAwake, so that the marker already has its values when it wakes. The
    // build time stays empty for the second marker to supply.
    first.m_BuildVersion = "1.2.0";
    first.m_BuildNumber = "12";
    e.FlushAwake();
    world().Step(1);
    auto& second = e.CreateObject("Marker B").AddComponent<VersionMarker>();
    second.m_BuildVersion = "2.0.0";
    second.m_BuildNumber = "20";
    second.m_BuildTime = "later";
    e.FlushAwake();
    world().Step(1);
    EXPECT_EQ(VersionMarker::BUILD_VERSION(), "1.2.0");
    EXPECT_EQ(VersionMarker::BUILD_NUMBER(), "12");
    EXPECT_EQ(VersionMarker::BUILD_TIME(), "later") << "a value the first left empty is taken from a later one";

    // A marker without scene data carries the build settings.
    VersionMarker::ResetState();
    e.CreateObject("Marker C").AddComponent<VersionMarker>();
    e.FlushAwake();
    world().Step(1);
    EXPECT_EQ(VersionMarker::BUILD_VERSION(), "9.9");
    EXPECT_EQ(VersionMarker::BUILD_NUMBER(), "99");
}
