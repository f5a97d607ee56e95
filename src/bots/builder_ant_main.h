#pragma once
// The half and full builders: go home once the team carries percentToBack of its capacity (or on
// the return timer), and otherwise walk straight on to the next random cube.
#include "bots/bot_main_ant.h"

class BuilderAntMain : public BotMainAnt {
public:
    float percentToBack = 0;  // template data: 0.5 for the half builder, 1 for the full builder

    // percentToBack x team capacity, truncated toward zero.
    virtual int GetNumSugarNeedToBack();
    bool CanGoBackToNest();

protected:
    void OnIdle() override;
};
