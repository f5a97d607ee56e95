#include "zombie/nav/city_crowd.h"

#include "zombie/core/zombie_world.h"

namespace CityCrowd {

void ForThousands(NavCrowdSettings& s) {
    // Seven groups 0.14 s apart: still one group a physics step, a seventh of the walkers each.
    s.updateInterval = 0.14f;
    s.updateGroups = 7;
    s.directPlans = true;
    // Shared out over the seven groups: about seventy searches a frame, most of them shared or short.
    s.maxFullPlansPerUpdate = 512;
    s.visibilityInterval = 8;
    // Civilians far from every zombie walk in longer moves (see people): most of a large city's walkers, so
    // most of its crowd work. One a zombie comes near is dealt back into the groups above at once.
    s.relaxedInterval = 0.5f;
    s.relaxedGroups = 25;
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
