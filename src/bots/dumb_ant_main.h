#pragma once
// The "Fool": pauses at every stop, goes home only once its own stack is full (or on the timer),
// and walks on after more than 3 s in total without a navigation target.
#include "bots/bot_main_ant.h"

class DumbAntMain : public BotMainAnt {
public:
    float delayWhenIdle = 2.f;  // pause at each stop
    float stuckCounter = 0;     // target-less seconds since the rule last fired

    static constexpr float kStuckLimit = 3.f;

    bool AddSugar(Sugar& sugar, bool showAnim) override;

protected:
    // Walks on after kStuckLimit target-less seconds.
    bool BeforeStates() override;
    void OnIdle() override;
};
