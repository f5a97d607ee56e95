/*
 * Simulates a two-step review flow whose outcomes come from settings instead of a store. Each step
 * counts the call, picks its error code at once and returns an unfinished operation, which a
 * runtime timer finishes after the latency. The info from the request step is passed to the launch
 * step. Settings, counters and ids live in one process-wide record shared by all managers, which
 * has no lock.
 */
#include "platform/sdk/review_sdk.h"

#include <filesystem>
#include <optional>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/storage/json_input.h"
#include "platform/storage/json_reader.h"

namespace {
constexpr const char* kTag = "[ReviewManager] ";
const std::pair<ReviewErrorCode, const char*> kNames[] = {
    {ReviewErrorCode::NoError, "NoError"},
    {ReviewErrorCode::NoActiveNetwork, "NoActiveNetwork"},
    {ReviewErrorCode::PlayStoreNotFound, "PlayStoreNotFound"},
    {ReviewErrorCode::InvalidRequest, "InvalidRequest"},
    {ReviewErrorCode::ErrorRequestingFlow, "ErrorRequestingFlow"},
};

struct Record {
    std::optional<ReviewSettings> settings;
    int requests = 0;
    int launches = 0;
    // Starts at 1 because id 0 marks an info that no successful request produced.
    int nextInfo = 1;
};
Record& State() {
    static Record r;
    return r;
}
// The file is read on first use and then kept, unless Configure has already supplied settings;
// after Reset it is read again. The reference points into the record, so callers copy what a timer
// needs later.
const ReviewSettings& Settings() {
    auto& r = State();
    if (!r.settings)
        r.settings = ReviewSettings::FromFile(
            (std::filesystem::path(Application::persistentDataPath) / ReviewSettings::kFileName).string());
    return *r.settings;
}

bool CodeFromName(const std::string& name, ReviewErrorCode& out) {
    for (auto& [c, n] : kNames)
        if (name == n) {
            out = c;
            return true;
        }
    return false;
}
}  // namespace

const char* ToString(ReviewErrorCode code) {
    for (auto& [c, n] : kNames)
        if (c == code) return n;
    return "Unknown";
}

// Falls back to defaults as a whole: silently for a missing file, with a logged error for one that
// cannot be read or holds no object.
ReviewSettings ReviewSettings::FromFile(const std::string& path) {
    ReviewSettings s;
    auto doc = JsonInput::ReadFile(path, 16 * 1024);
    if (doc.missing()) return s;
    if (!doc.ok) {
        Log::Error("{}{}; using the default review settings", kTag, doc.error);
        return s;
    }
    JsonReader r = JsonReader::Logging(path, kTag);
    const nlohmann::json& d = doc.value;
    if (!d.is_object()) {
        Log::Error("{}{}: must hold one JSON object; using the default review settings", kTag, path);
        return s;
    }
    r.Number(d, "", "latency", s.latency, 0.0, 3600.0, false);
    // Each key is paired with the field it fills. An unknown name is reported and leaves that
    // field at NoError.
    for (auto [key, code] : {std::pair{"request_error", &s.requestError}, {"launch_error", &s.launchError}}) {
        std::string name;
        if (r.Find(d, "", key, false) && r.String(d, "", key, name, false, 64) && !CodeFromName(name, *code))
            r.Error(key, "names no review error code");
    }
    return s;
}

ReviewOperation<ReviewInfo> ReviewManager::RequestReviewFlow() {
    ReviewOperation<ReviewInfo> op;
    const auto& s = Settings();
    ++State().requests;
    ReviewErrorCode error = s.requestError;
    int id = State().nextInfo++;
    // The captured op shares its state with the returned one, so Finish here is what the caller
    // sees through isDone. Even with latency 0 it finishes in a later runtime pass, not within
    // this call.
    SdkRuntime::Get().After(s.latency, [op, error, id]() mutable {
        op.Finish(error, error == ReviewErrorCode::NoError ? ReviewInfo{id} : ReviewInfo{});
    });
    return op;
}

ReviewOperation<SdkUnit> ReviewManager::LaunchReviewFlow(const ReviewInfo& info) {
    ReviewOperation<SdkUnit> op;
    const auto& s = Settings();
    ++State().launches;
    // An info with id 0, as a failed request yields, gives InvalidRequest whatever launchError
    // says; the launch is still counted and takes the usual latency.
    ReviewErrorCode error = info.id == 0 ? ReviewErrorCode::InvalidRequest : s.launchError;
    Log::Info("{}review flow launched", kTag);
    SdkRuntime::Get().After(s.latency, [op, error]() mutable { op.Finish(error); });
    return op;
}

void ReviewManager::Configure(const ReviewSettings& settings) { State().settings = settings; }
ReviewSettings ReviewManager::CurrentSettings() { return Settings(); }
int ReviewManager::requests() { return State().requests; }
int ReviewManager::launches() { return State().launches; }
void ReviewManager::Reset() { State() = Record{}; }
