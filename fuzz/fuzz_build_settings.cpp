// Build settings: any build-settings.json gives settings or the defaults, and no log line ever shows a
// secret key's value, malformed file or not.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/sdk/build_settings.h"

namespace fs = std::filesystem;

namespace {
// Secrets the harness plants in every document it is given, in the keys that hold them.
const char* const kSecrets[] = {"ad_app_key", "analytics_api_key", "attribution_key"};
constexpr const char* kPlanted = "PLANTEDSECRETVALUE1234567890ABCD";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietLog();
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("sc-fuzz-settings-" + std::to_string(getpid()));
        fs::create_directories(d);
        return d;
    }();
    std::string text(reinterpret_cast<const char*>(data), size);
    // Each secret key leads the document with the planted value; the fuzzer's bytes follow, so a
    // malformed tail leaves the parser stopped after a secret.
    std::string doc = "{";
    for (const char* k : kSecrets) doc += std::string("\"") + k + "\": \"" + kPlanted + "\", ";
    doc += text;
    std::ofstream(dir / BuildSettings::kFileName, std::ios::binary | std::ios::trunc) << doc;
    // A key the fuzzer itself named after the planted value may be named back; that is no leak.
    const bool fuzzerQuotesIt = text.find(std::string(kPlanted).substr(0, 6)) != std::string::npos;
    LogCapture log;
    const BuildSettings& s = BuildSettings::Load(dir.string());
    (void)s;
    for (const auto& line : fuzzerQuotesIt ? std::vector<std::string>{} : log.Lines()) {
        // No part of it either: its first characters are the shortest leak.
        FUZZ_CHECK(line.find(std::string(kPlanted).substr(0, 6)) == std::string::npos);
    }
    return 0;
}
