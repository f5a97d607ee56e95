/*
 * Simulates a cloud service: a start-up dependency check, remote configuration, analytics events
 * and push notices, with delays run through SdkRuntime. A fetch gets its document on the work
 * thread, and a later step turns it into fetched values, which GetValue does not see until
 * Activate makes them the active ones. Events logged while collection is off wait in a bounded
 * queue that is written out when collection is turned on. Token and message notices are posted to
 * the main thread.
 */
#include "platform/sdk/cloud_sdk.h"

#include <charconv>
#include <filesystem>
#include <random>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/sdk/loopback_http.h"
#include "platform/storage/json_input.h"
#include "platform/storage/json_reader.h"

namespace {
constexpr const char* kTag = "[CloudSdk] ";
constexpr size_t kRemoteDocCap = 256 * 1024;
constexpr size_t kPendingCap = 1000;

const std::pair<DependencyStatus, const char*> kStatusNames[] = {
    {DependencyStatus::Available, "Available"},
    {DependencyStatus::UnavailableDisabled, "UnavailableDisabled"},
    {DependencyStatus::UnavailableInvalid, "UnavailableInvalid"},
    {DependencyStatus::UnavailableMissing, "UnavailableMissing"},
    {DependencyStatus::UnavailablePermission, "UnavailablePermission"},
    {DependencyStatus::UnavailableUpdaterequired, "UnavailableUpdaterequired"},
    {DependencyStatus::UnavailableUpdating, "UnavailableUpdating"},
    {DependencyStatus::UnavailableOther, "UnavailableOther"},
};

// The whole text must be one decimal number in range: "42" passes, while "4.5" and "12abc" fail.
// After a failure out may already hold the leading digits, 12 in the last case, so it counts only
// when the result is true.
bool ParseLong(const std::string& text, int64_t& out) {
    if (text.empty()) return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

// A remote or default value as the text the SDK keeps; false for values it cannot hold.
bool ToConfigText(const nlohmann::json& v, std::string& out) {
    // Numbers keep their JSON text, so 5 becomes "5" but 5.0 becomes "5.0", which ParseLong
    // refuses. Null, arrays, objects and strings over 4096 bytes are refused and leave out
    // untouched.
    if (v.is_boolean()) out = v.get<bool>() ? "true" : "false";
    else if (v.is_number_integer()) out = v.dump();
    else if (v.is_number_float()) out = v.dump();
    else if (v.is_string() && v.get_ref<const std::string&>().size() <= 4096) out = v.get<std::string>();
    else return false;
    return true;
}

struct FetchResult {
    bool ok = false;
    std::map<std::string, std::string> values;
};

// What a fetch brought back, before it is read: filled on the work thread, which does not log.
struct RawDocument {
    std::string name;
    bool missing = false;
    std::string fetchError;  // the network fetch failed
    JsonInput::Result doc;
};

RawDocument FetchRemoteDocument(const std::string& source, const std::string& dataDir) {
    RawDocument raw;
    raw.name = source;
    if (IsHttpUrl(source)) {
        auto got = FetchLoopback(source, kRemoteDocCap);
        if (!got.ok) raw.fetchError = got.error;
        else raw.doc = JsonInput::Parse(got.body, source, kRemoteDocCap);
        return raw;
    }
    std::filesystem::path p(source);
    // A relative source is resolved against the data folder: "rc.json" with "/data" gives
    // "/data/rc.json". The full path then replaces the name, so that log messages show where the
    // file was looked for.
    if (p.is_relative()) p = std::filesystem::path(dataDir) / p;
    raw.name = p.string();
    raw.doc = JsonInput::ReadFile(raw.name, kRemoteDocCap);
    raw.missing = raw.doc.missing();
    return raw;
}

// Does the logging that the fetch step leaves out. The fetch error has to be checked first, since
// raw.doc is not filled after a failed network fetch.
FetchResult ReadRemoteDocument(const RawDocument& raw) {
    FetchResult r;
    const std::string& name = raw.name;
    if (!raw.fetchError.empty()) {
        Log::Error("{}remote configuration fetch from {} failed: {}", kTag, name, raw.fetchError);
        return r;
    }
    if (raw.missing) {
        Log::Warning("{}no remote configuration document at {}", kTag, name);
        return r;
    }
    const JsonInput::Result& doc = raw.doc;
    if (!doc.ok) {
        Log::Error("{}remote configuration: {}", kTag, doc.error);
        return r;
    }
    if (!doc.value.is_object()) {
        Log::Error("{}remote configuration {}: must hold one JSON object", kTag, name);
        return r;
    }
    for (auto& [key, value] : doc.value.items()) {
        std::string text;
        if (key.size() > 256 || !ToConfigText(value, text)) {
            Log::Error("{}remote configuration {}: field \"{}\" must be a number, true/false or a string; ignored",
                       kTag, name, key.substr(0, 256));
            // A bad field is dropped alone; the others are kept and the fetch still counts as
            // successful.
            continue;
        }
        r.values[key] = text;
    }
    r.ok = true;
    return r;
}
}  // namespace

const char* ToString(DependencyStatus status) {
    for (auto& [s, n] : kStatusNames)
        if (s == status) return n;
    return "Unknown";
}

bool DependencyStatusFromName(const std::string& name, DependencyStatus& out) {
    for (auto& [s, n] : kStatusNames)
        if (name == n) {
            out = s;
            return true;
        }
    return false;
}

CloudSettings CloudSettings::FromFile(const std::string& path) {
    CloudSettings s;
    auto doc = JsonInput::ReadFile(path, 64 * 1024);
    // A missing file is an ordinary case and passes without a message; an unreadable or malformed
    // one is logged. Both give the defaults.
    if (doc.missing()) return s;
    if (!doc.ok) {
        Log::Error("{}{}; using the default cloud settings", kTag, doc.error);
        return s;
    }
    JsonReader r = JsonReader::Logging(path, kTag);
    const nlohmann::json& d = doc.value;
    if (!d.is_object()) {
        Log::Error("{}{}: must hold one JSON object; using the default cloud settings", kTag, path);
        return s;
    }
    r.Number(d, "", "dependency_delay", s.dependencyDelay, 0.0, 3600.0, false);
    std::string status;
    // An unknown name is reported and the default status stays, because DependencyStatusFromName
    // writes its result only on a match.
    if (r.Find(d, "", "dependency_status", false) && r.String(d, "", "dependency_status", status, false, 64) &&
        !DependencyStatusFromName(status, s.dependencyStatus))
        r.Error("dependency_status", "names no dependency status");
    r.Number(d, "", "fetch_delay", s.fetchDelay, 0.0, 3600.0, false);
    r.String(d, "", "remote_config", s.remoteConfigSource, false, 2048);
    r.Number(d, "", "token_delay", s.tokenDelay, 0.0, 3600.0, false);
    return s;
}

// A remote text that is not a whole number gives way to the default: remote "4.5" with default "3"
// gives 3. The last line returns a literal zero rather than v, which may hold digits from a
// refused text.
int64_t ConfigValue::LongValue() const {
    int64_t v = 0;
    if (ParseLong(text_, v)) return v;
    if (source_ == Source::Remote) {
        Log::Error("{}remote value \"{}\" is not a whole number; using the default", kTag, text_.substr(0, 64));
        if (ParseLong(fallback_, v)) return v;
    }
    return 0;
}

// ---- remote configuration

SdkTask<SdkUnit> CloudRemoteConfig::SetDefaultsAsync(const std::map<std::string, nlohmann::json>& defaults) {
    {
        // Merges into the defaults already held: a key that is not in this map, or whose new value
        // is refused, keeps its earlier default. The task is already complete when the caller gets
        // it.
        std::lock_guard lock(mutex_);
        for (auto& [k, v] : defaults) {
            std::string text;
            if (ToConfigText(v, text)) defaults_[k] = text;
            else Log::Error("{}default \"{}\" must be a number, true/false or a string", kTag, k);
        }
    }
    SdkTask<SdkUnit> task;
    task.Complete({});
    return task;
}

// Settings and data folder are copied before the work starts, so later changes to them do not
// affect a fetch under way. The shared raw document links the two steps: the first fills it, the
// second reads it. The fetch counter goes up per request, whatever the outcome.
void CloudRemoteConfig::FetchInto(SdkTask<bool> task, bool activate) {
    CloudSettings settings = CloudSdk::Instance().settings();
    std::string dataDir = Application::persistentDataPath;
    auto raw = std::make_shared<RawDocument>();
    {
        std::lock_guard lock(mutex_);
        ++fetches_;
    }
    SdkRuntime& rt = SdkRuntime::Get();
    rt.Async(
        settings.fetchDelay,
        [raw, source = settings.remoteConfigSource, dataDir] { *raw = FetchRemoteDocument(source, dataDir); },
        [this, raw, task, activate]() mutable {
            auto result = std::make_shared<FetchResult>(ReadRemoteDocument(*raw));
            // A failed fetch leaves the earlier fetched values as they were; a good one replaces
            // the whole map, so keys absent from the new document are gone.
            if (result->ok) {
                std::lock_guard lock(mutex_);
                fetched_ = result->values;
                fetchedNew_ = true;
            }
            // On this path the task's value tells whether the fetch worked; on the other it tells
            // whether Activate had new values to apply.
            if (!activate) {
                task.Complete(result->ok, result->ok ? "" : "fetch failed");
                return;
            }
            // Activation belongs to the main thread, where the game reads the values.
            if (SdkRuntime* r = SdkRuntime::Current())
                r->Post([this, task, ok = result->ok]() mutable {
                    bool activated = Activate();
                    task.Complete(activated, ok ? "" : "fetch failed");
                });
        });
}

SdkTask<bool> CloudRemoteConfig::FetchAsync() {
    SdkTask<bool> task;
    FetchInto(task, false);
    return task;
}

SdkTask<bool> CloudRemoteConfig::FetchAndActivateAsync() {
    SdkTask<bool> task;
    FetchInto(task, true);
    return task;
}

// Each successful fetch can be activated once: a second call with no fetch in between returns
// false and changes nothing. The active map is replaced whole, so a key that the new document
// lacks falls back to its default.
bool CloudRemoteConfig::Activate() {
    std::lock_guard lock(mutex_);
    if (!fetchedNew_) return false;
    active_ = fetched_;
    fetchedNew_ = false;
    activated_ = true;
    return true;
}

// An active remote value comes first, then the default, then an empty static value. With default
// "3" and active "5" the result is "5" carrying "3" as its fallback, so LongValue can use the
// default later without looking it up or locking.
ConfigValue CloudRemoteConfig::GetValue(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto d = defaults_.find(key);
    std::string fallback = d == defaults_.end() ? std::string() : d->second;
    if (auto a = active_.find(key); a != active_.end()) return ConfigValue(a->second, ConfigValue::Source::Remote, fallback);
    if (d != defaults_.end()) return ConfigValue(fallback, ConfigValue::Source::Default, fallback);
    return ConfigValue({}, ConfigValue::Source::Static);
}

int CloudRemoteConfig::fetches() const {
    std::lock_guard lock(mutex_);
    return fetches_;
}

bool CloudRemoteConfig::hasActivated() const {
    std::lock_guard lock(mutex_);
    return activated_;
}

void CloudRemoteConfig::Clear() {
    std::lock_guard lock(mutex_);
    defaults_.clear();
    fetched_.clear();
    active_.clear();
    fetchedNew_ = false;
    activated_ = false;
    fetches_ = 0;
}

// ---- the SDK

CloudSdk& CloudSdk::Instance() {
    static CloudSdk sdk;
    return sdk;
}

void CloudSdk::Configure(const CloudSettings& settings) {
    std::lock_guard lock(mutex_);
    settings_ = settings;
    configured_ = true;
}

CloudSettings CloudSdk::settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

// Reads the file at most once until Reset, and not at all after Configure, which sets the same
// flag. FetchInto does not call this, so a fetch made before the dependency check uses whatever
// settings are held at that time.
void CloudSdk::EnsureSettings() {
    std::lock_guard lock(mutex_);
    if (configured_) return;
    settings_ = CloudSettings::FromFile(
        (std::filesystem::path(Application::persistentDataPath) / CloudSettings::kFileName).string());
    configured_ = true;
}

void CloudSdk::Reset() {
    {
        std::lock_guard lock(mutex_);
        settings_ = CloudSettings();
        configured_ = false;
        collection_ = false;
        // Events still waiting are discarded here, not written to the log.
        pending_.clear();
        app_.reset();
    }
    TokenReceived.Clear();
    MessageReceived.Clear();
    remote_.Clear();
}

SdkTask<DependencyStatus> CloudSdk::CheckAndFixDependenciesAsync() {
    EnsureSettings();
    // The delayed steps work on this copy, so a Configure during the wait does not change the
    // outcome of a check already started.
    CloudSettings s = settings();
    SdkTask<DependencyStatus> task;
    SdkRuntime::Get().Async(s.dependencyDelay, {}, [this, task, s]() mutable {
        task.Complete(s.dependencyStatus);
        // With any other status the sequence ends here and no token notice follows.
        if (s.dependencyStatus != DependencyStatus::Available) return;
        SdkRuntime* rt = SdkRuntime::Current();
        if (!rt) return;
        // Registration with the push service ends in a token notice.
        rt->Async(s.tokenDelay, {}, [this] {
            std::random_device rd;
            std::string token = "tok-";
            // Each of the four draws is padded to eight hexadecimal digits, so the token is "tok-"
            // followed by 32 digits.
            for (int i = 0; i < 4; ++i) token += fmt::format("{:08x}", rd());
            if (SdkRuntime* r = SdkRuntime::Current())
                r->Post([this, token] { TokenReceived.Emit(this, TokenReceivedEventArgs{token}); });
        });
    });
    return task;
}

std::shared_ptr<CloudApp> CloudSdk::DefaultInstance() {
    std::lock_guard lock(mutex_);
    if (!app_) app_ = std::make_shared<CloudApp>();
    return app_;
}

void CloudSdk::SetAnalyticsCollectionEnabled(bool enabled) {
    std::vector<std::pair<std::string, nlohmann::json>> flush;
    {
        std::lock_guard lock(mutex_);
        collection_ = enabled;
        // Swapping under the lock takes each queued event exactly once, and the file writes then
        // happen without holding up other callers. Turning collection off writes nothing.
        if (enabled) flush.swap(pending_);
    }
    // Append stamps the time itself, so these lines carry the time of the flush, not that of the
    // LogEvent call.
    for (auto& [name, params] : flush) log_.Append(name, params);
}

bool CloudSdk::collectionEnabled() const {
    std::lock_guard lock(mutex_);
    return collection_;
}

void CloudSdk::LogEvent(const std::string& name, const nlohmann::json& params) {
    {
        std::lock_guard lock(mutex_);
        // The check and the queueing share one lock. Otherwise collection could be turned on
        // between them, and the event would be queued after the flush and stay there.
        if (!collection_) {
            if (pending_.size() < kPendingCap) pending_.emplace_back(name, params);
            else Log::Warning("{}analytics collection is off and its queue is full; event {} dropped", kTag, name);
            return;
        }
    }
    log_.Append(name, params);
}

void CloudSdk::DeliverMessage(const CloudMessage& message) {
    SdkRuntime::Get().Post([this, message] { MessageReceived.Emit(this, MessageReceivedEventArgs{message}); });
}
