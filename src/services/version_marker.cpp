/*
 * Passes build details from the marker's own fields, or from the build settings when all three are
 * empty, into statics that outlive the marker.
 */
#include "services/version_marker.h"

#include "platform/sdk/build_settings.h"

namespace Orvel::Common {

namespace {
const bool kVersionMarkerReset = (Engine::RegisterReset(&VersionMarker::ResetState), true);
}  // namespace

void VersionMarker::Awake() {
    // One filled field is enough to leave the other two alone, even if they are empty.
    if (!m_BuildTime.empty() || !m_BuildVersion.empty() || !m_BuildNumber.empty()) return;
    const auto& build = BuildSettings::Get();
    m_BuildTime = build.buildTime;
    m_BuildVersion = build.buildVersion;
    m_BuildNumber = build.buildNumber;
}

void VersionMarker::Start() {
    // Each value is settled separately: if the first marker has no number, a later one can still
    // supply it.
    if (s_buildTime.empty()) s_buildTime = m_BuildTime;
    if (s_buildVersion.empty()) s_buildVersion = m_BuildVersion;
    if (s_buildNumber.empty()) s_buildNumber = m_BuildNumber;
}

}  // namespace Orvel::Common
