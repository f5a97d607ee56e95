#include "bots/builder_ant_main.h"

int BuilderAntMain::GetNumSugarNeedToBack() {
    // Single precision, as the template value is: 0.5 x 40 is 20, 0.51 x 30 is 15.3 and gives 15.
    return static_cast<int>(percentToBack * static_cast<float>(GetTotalTeamCap()));
}

bool BuilderAntMain::CanGoBackToNest() { return totalTeamSugar >= GetNumSugarNeedToBack(); }

void BuilderAntMain::OnIdle() {
    if (isComeBackNest) return;
    if (CanGoBackToNest()) MoveToNest();
    else FindRandomSugarAndMove();
}
