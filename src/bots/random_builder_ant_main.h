#pragma once
// The random builder: a builder whose load threshold is drawn anew at every decision and whose
// return timer is drawn once, when it starts.
#include "bots/builder_ant_main.h"

class RandomBuilderAntMain : public BuilderAntMain {
public:
    static constexpr int kMinTimeToBack = 3;  // seconds, inclusive
    static constexpr int kMaxTimeToBack = 9;

    void Start() override;
    // From 1 up to but excluding the team capacity; 1 when the capacity is 1 or less.
    int GetNumSugarNeedToBack() override;
};
