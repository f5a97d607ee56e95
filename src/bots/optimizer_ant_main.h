#pragma once
// The optimizer: goes home as soon as the team carries what its nest still needs for the next level,
// or its own stack is full; it checks at every change of the team's load and at each decision.
#include "bots/bot_main_ant.h"

class OptimizerAntMain : public BotMainAnt {
public:
    void OnSugarChange(int su) override;
    bool EnoughToUpgrade() const;
    // Turns for home (MOVING_TO_NEST) when the load is big enough; true when it did.
    bool CheckAndGoNest();

protected:
    void OnIdle() override;
};
