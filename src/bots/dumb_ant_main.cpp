#include "bots/dumb_ant_main.h"

#include "ants/nav_helper.h"

bool DumbAntMain::AddSugar(Sugar& sugar, bool showAnim) {
    bool taken = BotMainAnt::AddSugar(sugar, showAnim);
    // Touching the chosen cube ends the walk, taken or not.
    if (currentMoveToSugar.get() == &sugar) SetState(State::IDLE);
    return taken;
}

bool DumbAntMain::BeforeStates() {
    NavHelper* nav = navHelper.get();
    if (!nav || !nav->target) {
        stuckCounter += StepLength();
        if (stuckCounter > kStuckLimit) {
            stuckCounter = 0;
            FindRandomSugarAndMove();
            return false;
        }
    }
    return true;
}

void DumbAntMain::OnIdle() {
    if (timeInCurrentState <= delayWhenIdle) {
        StopWalk();
    } else if (isComeBackNest) {
        // On the way home: wait for the arrival.
    } else if (totalSugar >= capacity()) {
        MoveToNest();
    } else {
        FindRandomSugarAndMove();
    }
}
