/*
 * Asks the controller anew on each call, keeping no state.
 */
#include "ants/match_gate.h"

#include "match/game_controller.h"

bool MatchCanUpdate() {
    GameController* gc = GameController::Instance();
    return gc && gc->canUpdate();
}
