#pragma once
// Keeps the build's time, version and number; the first marker to start fixes them for the run.
#include <string>

#include "platform/core/engine.h"

namespace Orvel::Common {

class VersionMarker : public Behaviour {
public:
    // Scene data; left empty, they are filled from the build settings on creation.
    std::string m_BuildTime;
    std::string m_BuildVersion;
    std::string m_BuildNumber;

    static const std::string& BUILD_TIME() { return s_buildTime; }
    static const std::string& BUILD_VERSION() { return s_buildVersion; }
    static const std::string& BUILD_NUMBER() { return s_buildNumber; }

    void Awake() override;
    void Start() override;

    static void ResetState() {
        s_buildTime.clear();
        s_buildVersion.clear();
        s_buildNumber.clear();
    }

private:
    static inline std::string s_buildTime;
    static inline std::string s_buildVersion;
    static inline std::string s_buildNumber;
};

}  // namespace Orvel::Common

using Orvel::Common::VersionMarker;
