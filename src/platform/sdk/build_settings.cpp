/*
 * Builds the one settings object of the run in layers: member defaults, build macros, the JSON
 * file and last the environment, where a later layer overrides an earlier one. Get loads it on
 * first use; Load and Set put a new object in its place, so a reference obtained earlier must not
 * be used after either call. Keys of an unexpected form are reported by length only.
 */
#include "platform/sdk/build_settings.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/storage/json_input.h"
#include "platform/storage/json_reader.h"

#ifndef SC_BUILD_VERSION
#define SC_BUILD_VERSION ""
#endif
#ifndef SC_BUILD_NUMBER
#define SC_BUILD_NUMBER ""
#endif
#ifndef SC_BUILD_TIME
#define SC_BUILD_TIME ""
#endif

namespace {
std::unique_ptr<BuildSettings>& Slot() {
    static std::unique_ptr<BuildSettings> s;
    return s;
}

// One row serves both passes of Load: the JSON key, the environment variable and, as a member
// pointer, the string that either of them fills. A new setting needs a row here to be read from
// outside.
struct Entry {
    const char* json;
    const char* env;
    std::string BuildSettings::*field;
};
const Entry kEntries[] = {
    {"ad_app_key", "SC_AD_APP_KEY", &BuildSettings::adAppKey},
    {"interstitial_placement", "SC_INTERSTITIAL_PLACEMENT", &BuildSettings::interstitialPlacement},
    {"rewarded_placement", "SC_REWARDED_PLACEMENT", &BuildSettings::rewardedPlacement},
    {"analytics_api_key", "SC_ANALYTICS_API_KEY", &BuildSettings::analyticsApiKey},
    {"analytics_endpoint", "SC_ANALYTICS_ENDPOINT", &BuildSettings::analyticsEndpoint},
    {"attribution_key", "SC_ATTRIBUTION_KEY", &BuildSettings::attributionKey},
    {"store_publisher", "SC_STORE_PUBLISHER", &BuildSettings::storePublisher},
    {"build_version", "SC_BUILD_VERSION", &BuildSettings::buildVersion},
    {"build_number", "SC_BUILD_NUMBER", &BuildSettings::buildNumber},
    {"build_time", "SC_BUILD_TIME", &BuildSettings::buildTime},
};
}  // namespace

const BuildSettings& BuildSettings::Get() {
    if (!Slot()) Load(Application::persistentDataPath);
    return *Slot();
}

const BuildSettings& BuildSettings::Load(const std::string& dataDir) {
    auto s = std::make_unique<BuildSettings>();
    s->buildVersion = SC_BUILD_VERSION;
    s->buildNumber = SC_BUILD_NUMBER;
    s->buildTime = SC_BUILD_TIME;

    std::string path = (std::filesystem::path(dataDir) / kFileName).string();
    auto doc = JsonInput::ReadFile(path, 64 * 1024);
    if (doc.ok) {
        // Its messages name the field and never quote a value, so a secret of the wrong form stays out of the log.
        JsonReader r = JsonReader::Logging(path, "[BuildSettings] ");
        if (!doc.value.is_object()) Log::Error("[BuildSettings] {}: must hold one JSON object; using the defaults", path);
        for (auto& e : kEntries) r.String(doc.value, "", e.json, (*s).*e.field, false, 512);
    } else if (doc.problem == JsonInput::Problem::Malformed) {
        // The parser's own message quotes the text it stopped at, which may be a key: name the place only.
        Log::Error("[BuildSettings] {}: line {}: not valid JSON{}; using the defaults", path, doc.line,
                   doc.key.empty() ? std::string() : " in the value of \"" + doc.key + "\"");
    } else if (!doc.missing()) {
        Log::Error("[BuildSettings] {}; using the defaults", doc.error);
    }
    // Runs after the file so that the environment wins. A variable that is set but empty still
    // overrides, because getenv returns null only for an unset one.
    for (auto& e : kEntries)
        if (const char* v = std::getenv(e.env)) (*s).*e.field = v;

    // A key of the wrong form is still stored and used, with only a warning; an empty one counts
    // as not set and passes silently.
    if (!s->analyticsApiKey.empty() && !IsAnalyticsKeyForm(s->analyticsApiKey))
        Log::Warning("[BuildSettings] analytics API key {} is not 32 lower-case hexadecimal characters",
                     MaskSecret(s->analyticsApiKey));
    if (!s->attributionKey.empty() && !IsAttributionKeyForm(s->attributionKey))
        Log::Warning("[BuildSettings] attribution key {} is not 32 upper-case letters and digits",
                     MaskSecret(s->attributionKey));
    // Existing escapes survive the encoding, so a name that is already encoded comes back equal
    // and is left alone, while "My Games" becomes "My%20Games" with a warning.
    std::string encoded = UrlQueryEncode(s->storePublisher);
    if (encoded != s->storePublisher) {
        Log::Warning("[BuildSettings] store publisher name was not URL query encoded; encoded it");
        s->storePublisher = encoded;
    }
    Slot() = std::move(s);
    return *Slot();
}

void BuildSettings::Set(const BuildSettings& settings) { Slot() = std::make_unique<BuildSettings>(settings); }

bool BuildSettings::IsAnalyticsKeyForm(const std::string& key) {
    if (key.size() != 32) return false;
    // The cast matters: isdigit is undefined for a negative value, which a plain char can hold for
    // bytes above 127.
    for (char c : key)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool BuildSettings::IsAttributionKeyForm(const std::string& key) {
    if (key.size() != 32) return false;
    for (char c : key)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

std::string MaskSecret(const std::string& secret) {
    if (secret.empty()) return "(none)";
    return "(hidden, " + std::to_string(secret.size()) + " characters)";
}

std::string UrlQueryEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // A percent sign is kept only when two hexadecimal digits follow it: "50%25" passes
        // unchanged, while "5% off" becomes "5%25%20off". The length test keeps both look-ahead
        // reads inside the text.
        bool escape = c == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                      std::isxdigit(static_cast<unsigned char>(text[i + 2]));
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '+' || escape) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high four bits give the first digit and the low four the second, so a space,
            // 0x20, is written as "%20".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}
