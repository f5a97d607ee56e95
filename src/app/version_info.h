#pragma once
// The build version shown to the player ("v" + this); set at build time, overridable at start.
#include <string>

std::string BuildVersion();
void SetBuildVersion(const std::string& v);
