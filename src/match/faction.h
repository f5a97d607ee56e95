#pragma once
// A colony's number; the catalogue defines it, the match uses it as it stands.
#include "content/faction.h"
