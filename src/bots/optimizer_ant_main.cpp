/*
 * Decides when the load is worth taking home. Load changes and idle steps both go through
 * CheckAndGoNest, so a full stack or a sufficient team load can turn the leader round in the
 * middle of a walk to a cube.
 */
#include "bots/optimizer_ant_main.h"

#include "colony/team.h"
#include "world/nest.h"

bool OptimizerAntMain::EnoughToUpgrade() const {
    const Nest* nest = team ? team->nest.get() : nullptr;
    const int need = nest ? nest->GetNextLevelSugarNeed() : Nest::kNoNextLevel;
    return totalTeamSugar >= need;
}

bool OptimizerAntMain::CheckAndGoNest() {
    if (!IsFull() && !EnoughToUpgrade()) return false;
    SetState(State::MOVING_TO_NEST);
    Ref<BotMainAnt> self(this);
    MoveToNest([self] {
        if (BotMainAnt* bot = self.get()) bot->SetState(State::IDLE);
    });
    return true;
}

void OptimizerAntMain::OnSugarChange(int su) {
    BotMainAnt::OnSugarChange(su);
    CheckAndGoNest();
}

void OptimizerAntMain::OnIdle() {
    if (isComeBackNest) return;
    if (CheckAndGoNest()) return;
    FindRandomSugarAndMove();
}
