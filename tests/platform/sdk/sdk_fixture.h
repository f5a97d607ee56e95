/*
 * Gives SDK tests a private data folder, an engine and freshly reset services, all bound to the
 * lifetime of one SdkWorld. Tests write settings into the folder before the service reads them,
 * and read the event logs back from it.
 */
#pragma once
// A fresh headless engine with its own data folder, and every service stand-in back to a fresh run.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/sdk/attribution_sdk.h"
#include "platform/sdk/build_settings.h"
#include "platform/sdk/cloud_sdk.h"
#include "platform/sdk/event_analytics_sdk.h"
#include "platform/sdk/review_sdk.h"
#include "platform/sdk/url_opener.h"
#include "support/test_world.h"

struct DataDir {
    std::filesystem::path path;
    std::string previous;
    DataDir() {
        // mkdtemp() overwrites the XXXXXX in place, so it needs this writable string.
        std::string tmpl = (std::filesystem::temp_directory_path() / "sc-sdk-XXXXXX").string();
        path = mkdtemp(tmpl.data());
        previous = Application::persistentDataPath;
        Application::persistentDataPath = path.string();
    }
    ~DataDir() {
        Application::persistentDataPath = previous;
        // With an error code, a failed removal cannot throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string File(const std::string& name) const { return (path / name).string(); }
    void Write(const std::string& name, const std::string& text) const { std::ofstream(File(name)) << text; }
    // The event names of a JSON-lines file, in order.
    std::vector<std::string> Events(const std::string& name) const {
        std::vector<std::string> out;
        std::ifstream in(File(name));
        for (std::string line; std::getline(in, line);) {
            // Parsing without exceptions gives a non-object for a broken line, which then shows up
            // in the list instead of vanishing.
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_object() && j.contains("event")) out.push_back(j["event"].get<std::string>());
            else out.push_back("<bad line: " + line + ">");
        }
        return out;
    }
};

inline void ResetServiceStandIns() {
    CloudSdk::Instance().Reset();
    EventAnalyticsClient::Instance()->Reset();
    AttributionClient::ResetAll();
    ReviewManager::Reset();
    UrlOpener::Reset();
    BuildSettings::Set(BuildSettings{});
}

struct SdkWorld {
    DataDir data;  // before the engine, so the engine's stand-ins see it
    TestWorld world;
    SdkWorld() { ResetServiceStandIns(); }
    // Runs before the members are destroyed, so the services are reset while engine and folder
    // still exist.
    ~SdkWorld() { ResetServiceStandIns(); }
};
