#pragma once
// Where the analytics stand-ins deliver: one JSON object per line, {"t": unix seconds, "event": name,
// "params": {...}}, appended to a file in the data folder.
#include <nlohmann/json.hpp>

#include <mutex>
#include <string>

class AnalyticsLog {
public:
    explicit AnalyticsLog(std::string fileName) : fileName_(std::move(fileName)) {}

    // Appends one event line; false (logged) when the file cannot be written.
    bool Append(const std::string& event, const nlohmann::json& params = nullptr);
    // The file in the current data folder.
    std::string path() const;

private:
    std::string fileName_;
    std::mutex mutex_;
};
