/*
 * Checks where build settings come from and how their values are treated on the way in. A
 * temporary data folder holds the settings file, an environment variable lies over it, and a log
 * capture shows what loading writes out. The last test calls the static key checks, the mask and
 * the query encoder directly. Tests that load settings put default ones back at the end.
 */
#include "platform/sdk/build_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "sdk_fixture.h"

namespace {
const std::string kAnalyticsKey = "0123456789abcdef0123456789abcdef";
const std::string kAttributionKey = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";

// Sets a variable for one scope. The destructor removes it and does not bring back an earlier
// value.
struct EnvVar {
    std::string name;
    EnvVar(std::string n, const std::string& v) : name(std::move(n)) { setenv(name.c_str(), v.c_str(), 1); }
    ~EnvVar() { unsetenv(name.c_str()); }
};
}  // namespace

TEST(BuildSettings, FileThenEnvironmentOverDefaultsAndKeysNeverLoggedInFull) {
    DataDir data;
    data.Write("build-settings.json", R"({"ad_app_key": "adkey123456", "analytics_api_key": ")" + kAnalyticsKey +
                                          R"(", "attribution_key": "short", "store_publisher": "Orvel Games",
                                          "build_number": 17, "build_version": "2.0"})");
    // Must be set before Load, which is where file and environment are merged.
    EnvVar env("SC_BUILD_VERSION", "3.1.4");
    LogCapture log;
    const auto& s = BuildSettings::Load(data.path.string());
    EXPECT_EQ(s.adAppKey, "adkey123456");
    EXPECT_EQ(s.analyticsApiKey, kAnalyticsKey);
    EXPECT_EQ(s.buildVersion, "3.1.4") << "the environment wins over the file";
    EXPECT_EQ(s.buildNumber, "") << "a number is not a string: the default stays";
    // The file holds a plain space, which comes out query-encoded as %20.
    EXPECT_EQ(s.storePublisher, "Orvel%20Games");
    EXPECT_EQ(s.interstitialPlacement, "DefaultInterstitial");
    EXPECT_EQ(log.Count("field \"build_number\""), 1);
    // The value fails the key form, so a masked warning is logged. Either cut of its five
    // characters will do, four or two, as long as the counts add up to one.
    EXPECT_EQ(log.Count("attribution key shor\u2026") + log.Count("attribution key sh\u2026"), 1);
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.find("adkey123456"), std::string::npos) << line;
        EXPECT_EQ(line.find(kAnalyticsKey), std::string::npos) << line;
        EXPECT_EQ(line.find("short"), std::string::npos) << line;
    }
    BuildSettings::Set(BuildSettings{});
}

TEST(BuildSettings, MissingFileGivesDefaultsAndTheBuildsVersion) {
    DataDir data;
    const auto& s = BuildSettings::Load(data.path.string());
    EXPECT_EQ(s.buildVersion, SC_BUILD_VERSION);
    EXPECT_TRUE(s.adAppKey.empty());
    BuildSettings::Set(BuildSettings{});
}

TEST(BuildSettings, KeyFormsMaskAndQueryEncoding) {
    EXPECT_TRUE(BuildSettings::IsAnalyticsKeyForm(kAnalyticsKey));
    EXPECT_FALSE(BuildSettings::IsAnalyticsKeyForm("0123456789ABCDEF0123456789abcdef"));
    // One digit too many: 33 characters instead of 32.
    EXPECT_FALSE(BuildSettings::IsAnalyticsKeyForm(kAnalyticsKey + "0"));
    EXPECT_TRUE(BuildSettings::IsAttributionKeyForm(kAttributionKey));
    EXPECT_FALSE(BuildSettings::IsAttributionKeyForm("abcdefghijklmnopqrstuvwxyz012345"));

    EXPECT_EQ(MaskSecret(kAnalyticsKey), "0123\u2026");
    // A short secret shows only half of itself: two of four characters here, where the
    // 32-character key shows four.
    EXPECT_EQ(MaskSecret("abcd"), "ab\u2026");
    EXPECT_EQ(MaskSecret(""), "(none)");

    EXPECT_EQ(UrlQueryEncode("Orvel+Games"), "Orvel+Games");
    // An existing escape is kept, not encoded twice; in "100%" below no hex digits follow the
    // sign, so it is escaped itself.
    EXPECT_EQ(UrlQueryEncode("Orvel%20Games"), "Orvel%20Games");
    EXPECT_EQ(UrlQueryEncode("a&b=c\"d"), "a%26b%3Dc%22d");
    EXPECT_EQ(UrlQueryEncode("100%"), "100%25");
}
