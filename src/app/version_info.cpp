/*
 * Holds the build version in one function-local string, seeded from SC_BUILD_VERSION and
 * replaceable while running.
 */
#include "app/version_info.h"

namespace {
std::string& Version() {
    static std::string v = SC_BUILD_VERSION;
    return v;
}
}  // namespace

std::string BuildVersion() { return Version(); }
void SetBuildVersion(const std::string& v) { Version() = v; }
