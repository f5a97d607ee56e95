/*
 * Draws the random limits that the inherited builder rules use.
 */
#include "bots/random_builder_ant_main.h"

#include "platform/core/random.h"

void RandomBuilderAntMain::Start() {
    BuilderAntMain::Start();
    // The upper end is excluded, hence the + 1: whole seconds from 3 to 9.
    timeToBack = static_cast<float>(Random::Range(kMinTimeToBack, kMaxTimeToBack + 1));
}

int RandomBuilderAntMain::GetNumSugarNeedToBack() {
    const int cap = GetTotalTeamCap();
    if (cap <= 1) return 1;
    return Random::Range(1, cap);
}
