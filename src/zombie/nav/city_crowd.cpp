#include "zombie/nav/city_crowd.h"

#include "zombie/core/zombie_world.h"

namespace CityCrowd {

void ForThousands(NavCrowdSettings& s) {
    s.updateInterval = 0.1f;
    s.updateGroups = 5;
    s.directPlans = true;
    // Shared out over the five groups: about a hundred searches a frame, most of them shared or short.
    s.maxFullPlansPerUpdate = 512;
    s.visibilityInterval = 8;
    // Civilians far from every zombie walk in longer moves (see people).
    s.relaxedInterval = 0.3f;
    s.relaxedGroups = 15;
    // Drawn walking every frame, not in the groups' steps.
    s.runOnBetweenMoves = true;
}

bool Follow(NavSystem& nav) {
    ZombieWorld& w = ZombieWorld::Get();
    if (w.scaledCrowd) return true;
    if (nav.agentCount() < kScaleAt) return false;
    w.SaveCrowdSettings(nav.settings);
    ForThousands(nav.settings);
    w.scaledCrowd = true;
    return true;
}

}  // namespace CityCrowd
