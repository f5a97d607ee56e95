/*
 * Checks how build settings are put together from defaults, a JSON file and the environment, and
 * that keys stay out of logs and event files. Tests that load settings write a file into a data
 * folder of their own, start a LogCapture before the call so that its warnings are caught, and
 * compare both the settings and the log lines. The loaded settings are shared by the whole
 * process, so these tests finish by setting an empty BuildSettings.
 */
#include "platform/sdk/build_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/sdk/ad_network.h"
#include "sdk_fixture.h"

namespace {
// Made-up keys in the two accepted forms: 32 lower-case hexadecimal digits, and 32 capitals and
// digits.
const std::string kAnalyticsKey = "0123456789abcdef0123456789abcdef";
const std::string kAttributionKey = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";

// Holds an environment variable for the length of a scope, so it must stay alive across the Load
// that is meant to see it.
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
    EnvVar env("SC_BUILD_VERSION", "3.1.4");
    LogCapture log;
    const auto& s = BuildSettings::Load(data.path.string());
    EXPECT_EQ(s.adAppKey, "adkey123456");
    EXPECT_EQ(s.analyticsApiKey, kAnalyticsKey);
    EXPECT_EQ(s.buildVersion, "3.1.4") << "the environment wins over the file";
    EXPECT_EQ(s.buildNumber, "") << "a number is not a string: the default stays";
    // The space comes back as %20, so the publisher is already encoded for use in a link.
    EXPECT_EQ(s.storePublisher, "Orvel%20Games");
    EXPECT_EQ(s.interstitialPlacement, "DefaultInterstitial");
    EXPECT_EQ(log.Count("field \"build_number\""), 1);
    // The log gives a key's length in place of its text, which still tells a maintainer that a key
    // of the wrong size was set.
    EXPECT_EQ(log.Count("attribution key (hidden, 5 characters)"), 1);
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
    // Here SC_BUILD_VERSION is the macro set at compile time, not the environment variable of the
    // same name used above.
    EXPECT_EQ(s.buildVersion, SC_BUILD_VERSION);
    EXPECT_TRUE(s.adAppKey.empty());
    BuildSettings::Set(BuildSettings{});
}

TEST(BuildSettings, KeyFormsMaskAndQueryEncoding) {
    EXPECT_TRUE(BuildSettings::IsAnalyticsKeyForm(kAnalyticsKey));
    // Each refused key breaks one rule: capital letters here, a 33rd character next, and small
    // letters for the attribution key.
    EXPECT_FALSE(BuildSettings::IsAnalyticsKeyForm("0123456789ABCDEF0123456789abcdef"));
    EXPECT_FALSE(BuildSettings::IsAnalyticsKeyForm(kAnalyticsKey + "0"));
    EXPECT_TRUE(BuildSettings::IsAttributionKeyForm(kAttributionKey));
    EXPECT_FALSE(BuildSettings::IsAttributionKeyForm("abcdefghijklmnopqrstuvwxyz012345"));

    EXPECT_EQ(MaskSecret(kAnalyticsKey), "(hidden, 32 characters)");
    EXPECT_EQ(MaskSecret("abcd"), "(hidden, 4 characters)");
    EXPECT_EQ(MaskSecret(""), "(none)");

    EXPECT_EQ(UrlQueryEncode("Orvel+Games"), "Orvel+Games");
    // An escape that is already complete is kept, so encoding twice does no harm, while a percent
    // sign with no digits after it becomes %25.
    EXPECT_EQ(UrlQueryEncode("Orvel%20Games"), "Orvel%20Games");
    EXPECT_EQ(UrlQueryEncode("a&b=c\"d"), "a%26b%3Dc%22d");
    EXPECT_EQ(UrlQueryEncode("100%"), "100%25");
}

namespace {
// Every run of four characters of the secret; a line holding any of them shows part of it.
bool ShowsPartOf(const std::string& line, const std::string& secret) {
    // Adding 4 to i, rather than taking 4 from the size, avoids unsigned wrap-around for a short
    // secret. "abcde" is searched for as "abcd" and "bcde"; a secret under four characters gives
    // false.
    for (size_t i = 0; i + 4 <= secret.size(); ++i)
        if (line.find(secret.substr(i, 4)) != std::string::npos) return true;
    return false;
}
}  // namespace

// A parse error names the file, the line and the key it stopped in, never the text it stopped at.
TEST(BuildSettings, AMalformedFileNamesFileLineAndKeyButNoPartOfASecret) {
    // Its mixed letters and digits are unlikely in ordinary log words, so a matching run of four
    // points to a leak.
    const std::string secret = "Zq7RwX9pKm2VtY4sNb8HcJ6dLf3GxA5e";
    struct Case {
        const char* name;
        std::string text;
        int line;
        const char* key;
    };
    // line and key say where the parser should report stopping. The first text breaks on its third
    // line, and the others are a single line. An empty key means that only the file and line are
    // looked for.
    const Case cases[] = {
        {"unterminated string", "{\n  \"ad_app_key\": \"x\",\n  \"analytics_api_key\": \"" + secret + "\n}", 3,
         "analytics_api_key"},
        {"bare word", "{\"attribution_key\": " + secret + "}", 1, "attribution_key"},
        {"junk after the object", "{\"ad_app_key\": \"" + secret + "\"} " + secret, 1, "ad_app_key"},
        {"NUL then the secret", "{\"ad_app_key\": \"k\"}" + std::string(1, '\0') + secret, 1, ""},
        {"missing comma", "{\"ad_app_key\": \"" + secret + "\" \"store_publisher\": 1}", 1, "ad_app_key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataDir data;
        data.Write("build-settings.json", c.text);
        LogCapture log;
        const auto& s = BuildSettings::Load(data.path.string());
        // In some of these texts ad_app_key is complete before the error comes, so this also shows
        // that values read earlier are not kept.
        EXPECT_TRUE(s.adAppKey.empty() && s.attributionKey.empty()) << "a broken file sets nothing";
        bool named = false;
        for (const auto& line : log.Lines()) {
            EXPECT_FALSE(ShowsPartOf(line, secret)) << line;
            // File, line number and quoted key have to appear in the same log line; spread over
            // several they do not count.
            if (line.find(data.File("build-settings.json") + ": line " + std::to_string(c.line)) != std::string::npos &&
                (*c.key == 0 || line.find(std::string("\"") + c.key + "\"") != std::string::npos))
                named = true;
        }
        EXPECT_TRUE(named) << "no line names the file, line " << c.line << " and key " << c.key;
        BuildSettings::Set(BuildSettings{});
    }
}

// Masked keys reach the log and the attribution events file without a single character of the key.
TEST(BuildSettings, MaskedKeysShowNoCharactersInTheLogOrTheEventFiles) {
    SdkWorld w;
    const std::string badForm = "Zq7RwX9pKm2VtY4s";  // neither key form, so each service warns about it
    BuildSettings b;
    b.adAppKey = badForm;
    b.analyticsApiKey = badForm;
    b.attributionKey = badForm;
    BuildSettings::Set(b);
    LogCapture log;
    // Verbose logging is a static switch, so it is turned off again after the calls to keep it
    // from affecting later tests.
    Log::SetConsoleVerbose(true);
    // Three services get the badly formed key, because each reports on its key in its own code.
    AttributionClient::GetInstance(badForm)->Connect();
    AdNetwork::Get().Init(badForm, {"interstitial"});
    EventAnalyticsClient::Instance()->SetLogging(true);
    EventAnalyticsClient::Instance()->Init(badForm);
    Log::SetConsoleVerbose(false);
    // An empty log would pass the loop below without checking anything.
    EXPECT_GT(log.Lines().size(), 0u);
    for (const auto& line : log.Lines()) EXPECT_FALSE(ShowsPartOf(line, badForm)) << line;
    // Looks through whatever the services wrote into the data folder, so a new output file is
    // covered without naming it here.
    for (const auto& entry : std::filesystem::directory_iterator(w.data.path)) {
        std::ifstream in(entry.path());
        std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_FALSE(ShowsPartOf(text, badForm)) << entry.path();
    }
}
