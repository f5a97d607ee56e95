#pragma once
// The crowd settings of a city with thousands of walkers: the crowd moves in five groups a tenth of a second
// apart (one group a frame), new paths are searched at once and shared by walkers of one start and end,
// and a frame may start enough searches for a whole fight re-aiming at once.
#include "platform/nav/nav_system.h"

namespace CityCrowd {
// A crowd this large switches to the settings below; smaller cities keep the engine's defaults.
inline constexpr int kScaleAt = 1000;
void ForThousands(NavCrowdSettings& s);
// Called as walkers join: switches the crowd once it reaches kScaleAt agents (the settings in force before
// are put back when the scene unloads). True once switched.
bool Follow(NavSystem& nav);
}  // namespace CityCrowd
