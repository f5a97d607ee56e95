#include "bots/dumb_ant_main.h"

#include "ants/nav_helper.h"

bool DumbAntMain::AddSugar(Sugar& sugar, bool showAnim) {
    bool taken = BotMainAnt::AddSugar(sugar, showAnim);
    // Touching the chosen cube ends the walk, taken or not.
    if (currentMoveToSugar.get() == &sugar) SetState(State::IDLE);
    return taken;
}

void DumbAntMain::FixedUpdate() {
    if (!CanUpdate()) return;
    BotMainAnt::FixedUpdate();

    NavHelper* nav = navHelper.get();
    if (!nav || !nav->target) {
        stuckCounter += StepLength();
        if (stuckCounter > kStuckLimit) {
            stuckCounter = 0;
            FindRandomSugarAndMove();
            return;
        }
    }

    switch (state) {
        case State::NONE: SetState(State::IDLE); break;
        case State::IDLE:
            if (timeInCurrentState <= delayWhenIdle) {
                StopWalk();
            } else if (isComeBackNest) {
                // On the way home: wait for the arrival.
            } else if (totalSugar >= capacity()) {
                MoveToNest();
            } else {
                FindRandomSugarAndMove();
            }
            break;
        case State::MOVING_TO_SUGAR: OnMovingToSugar(); break;
        default: break;
    }
}
