#pragma once
// The crowd settings of a city with thousands of walkers: the crowd moves in seven groups 0.14 s apart and
// the civilians far from every zombie in 25 groups 0.5 s apart (one group of each a physics step), new paths
// are searched at once and shared by walkers of one start and end, and a frame may start enough searches
// for a whole fight re-aiming at once.
#include "platform/nav/nav_system.h"

namespace CityCrowd {
// A crowd this large switches to the settings below; smaller cities keep the engine's defaults.
inline constexpr int kScaleAt = 1000;
void ForThousands(NavCrowdSettings& s);
// Called as walkers join: switches the crowd once it reaches kScaleAt agents (the settings in force before
// are put back when the scene unloads). True once switched.
bool Follow(NavSystem& nav);
}  // namespace CityCrowd
