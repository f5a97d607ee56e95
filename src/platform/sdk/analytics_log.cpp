/*
 * Turns each event into one line of JSON and appends it to a file, which is opened and closed
 * again on every call.
 */
#include "platform/sdk/analytics_log.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "platform/core/engine.h"
#include "platform/core/log.h"

std::string AnalyticsLog::path() const {
    return (std::filesystem::path(Application::persistentDataPath) / fileName_).string();
}

bool AnalyticsLog::Append(const std::string& event, const nlohmann::json& params) {
    using namespace std::chrono;
    double t = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() / 1000.0;
    nlohmann::ordered_json line;
    line["t"] = t;
    line["event"] = event;
    if (!params.is_null()) line["params"] = params;
    // Invalid UTF-8 becomes replacement characters here; the library's default handler would throw
    // instead.
    std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";

    std::lock_guard lock(mutex_);
    std::string file = path();
    std::FILE* f = std::fopen(file.c_str(), "ab");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Buffered bytes may be written out only at close, so a failed close counts as a failed
    // append.
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) Log::Error("[AnalyticsLog] cannot append to {}", file);
    return ok;
}
