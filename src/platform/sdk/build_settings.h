#pragma once
// Settings fixed per build: service keys, endpoints, the publisher's store name, version texts.
// Read from "build-settings.json" in the data folder, overridden by SC_* environment variables.
#include <string>

struct BuildSettings {
    static constexpr const char* kFileName = "build-settings.json";

    std::string adAppKey;               // SC_AD_APP_KEY / "ad_app_key"
    std::string interstitialPlacement = "DefaultInterstitial";  // SC_INTERSTITIAL_PLACEMENT
    std::string rewardedPlacement = "DefaultRewardedVideo";     // SC_REWARDED_PLACEMENT
    std::string analyticsApiKey;        // SC_ANALYTICS_API_KEY / "analytics_api_key": 32 lower-case hex
    std::string analyticsEndpoint;      // SC_ANALYTICS_ENDPOINT / "analytics_endpoint"
    std::string attributionKey;         // SC_ATTRIBUTION_KEY / "attribution_key": 32 of A-Z, 0-9
    std::string storePublisher;         // SC_STORE_PUBLISHER / "store_publisher": URL query encoded
    std::string buildVersion;           // SC_BUILD_VERSION / "build_version"; default from the build
    std::string buildNumber;            // SC_BUILD_NUMBER / "build_number"
    std::string buildTime;              // SC_BUILD_TIME / "build_time"

    // The settings of this run: loaded from Application::persistentDataPath on first use.
    static const BuildSettings& Get();
    // Reads dataDir's file and the environment again (start-up after --data-dir, tests).
    static const BuildSettings& Load(const std::string& dataDir);
    // Replaces the settings of this run (tests).
    static void Set(const BuildSettings& settings);

    static bool IsAnalyticsKeyForm(const std::string& key);
    static bool IsAttributionKeyForm(const std::string& key);
};

// A secret as a log line may show it: whether it is set and its length, none of its characters.
std::string MaskSecret(const std::string& secret);
// Percent-encodes what is not allowed in a URL query value; keeps existing %XX escapes.
std::string UrlQueryEncode(const std::string& text);
