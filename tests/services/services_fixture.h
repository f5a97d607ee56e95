#pragma once
// The services hub as the persistent scene holds it, over fresh stand-ins, a fresh data folder and
// an in-memory store; the clock is pinned to local noon so day boundaries never fall inside a test.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/sdk/sdk_fixture.h"
#include "app/fb_utils.h"
#include "app/save_controller.h"
#include "platform/sdk/ad_network.h"
#include "platform/storage/settings_store.h"
#include "services/ads_manager.h"
#include "services/attribution_manager.h"
#include "services/cloud_analytics_manager.h"
#include "services/event_analytics_manager.h"
#include "services/game_config.h"
#include "services/orvel_services.h"
#include "services/rating_controller.h"
#include "services/service_objects.h"
#include "services/tracking_manager.h"
#include "services/version_marker.h"

inline int64_t LocalNoonToday() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    tm.tm_hour = 12;
    tm.tm_min = 0;
    tm.tm_sec = 0;
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm));
}

inline void ResetServiceStatics() {
    AdsManager::ResetState();
    CloudAnalyticsManager::ResetState();
    EventAnalyticsManager::ResetState();
    AttributionManager::ResetState();
    VersionMarker::ResetState();
}

struct Hub {
    OrvelServices* hub = nullptr;
    AttributionManager* attribution = nullptr;
    CloudAnalyticsManager* cloud = nullptr;
    EventAnalyticsManager* events = nullptr;
    AdsManager* ads = nullptr;
};

struct ServicesEnv {
    SdkWorld w;
    int64_t now = LocalNoonToday();

    ServicesEnv() {
        ResetServiceStatics();
        Prefs::Close();
        Prefs::DeleteAll();
        SaveController::firstSkinName = [] { return std::string("Classic"); };
        FBUtils::clockOverride = [this] { return now; };
    }
    ~ServicesEnv() {
        FBUtils::clockOverride = nullptr;
        Prefs::DeleteAll();
        ResetServiceStatics();
    }

    TestWorld& world() { return w.world; }
    AdNetwork& network() { return AdNetwork::Get(); }

    // The persistent scene's service objects, after the save controller, as the game builds them.
    Hub SpawnHub() {
        auto& e = Engine::Get();
        e.CreateObject("SaveController").AddComponent<SaveController>();
        GameObject& root = BuildServiceObjects();
        e.FlushAwake();
        Hub h;
        h.hub = root.GetComponent<OrvelServices>();
        h.attribution = root.GetComponentInChildren<AttributionManager>();
        h.cloud = root.GetComponentInChildren<CloudAnalyticsManager>();
        h.events = root.GetComponentInChildren<EventAnalyticsManager>();
        h.ads = root.GetComponentInChildren<AdsManager>();
        return h;
    }
    // Ad network settings for the next Init: no latency unless a test says otherwise.
    AdNetworkSettings QuickAds() {
        AdNetworkSettings s;
        s.loadLatency = 0;
        s.bannerLatency = 0;
        return s;
    }
    std::vector<std::string> CloudEvents() const { return w.data.Events("analytics-cloud.jsonl"); }
    std::vector<std::string> EventEvents() const { return w.data.Events("analytics-events.jsonl"); }
    static std::vector<std::string> Only(const std::vector<std::string>& events, const std::string& prefix) {
        std::vector<std::string> out;
        for (auto& e : events)
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }
};

struct ServicesTest : ::testing::Test, ServicesEnv {};
