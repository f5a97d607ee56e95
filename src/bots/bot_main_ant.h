#pragma once
// A bot team's leader: picks cubes, walks to them and home through its navigation helper, goes home
// on its own after carrying for timeToBack seconds, and re-targets a walk to a cube that drags on.
// The strategies decide between these moves in their physics-step update.
#include <string>
#include <vector>

#include "ants/main_ant.h"
#include "ants/nav_helper.h"
#include "ants/nav_target_type.h"
#include "bots/state.h"
#include "content/bot_ant_type.h"

class Sugar;

class BotMainAnt : public MainAnt {
public:
    // What runs after a walk home; kept in place like the walk's own callback.
    using NestCallback = InlineFunction<void(), 64>;

    float timeToBack = 0;                  // template data; 0 sends it home on its first carrying step
    BotAntType botType = BotAntType::NONE; // set by the level set-up
    Ref<Sugar> currentMoveToSugar;
    bool isComeBackNest = false;           // from the start of a walk home until arrival
    State state = State::NONE;
    float timeInCurrentState = 0;
    float timeToBackCounter = 0;           // carrying time, summed over the match until it fires
    float changeSugarTime = 10.f;
    float changeSugarTimeCounter = 0;

    static constexpr float kNearSearchBound = 9999.f;

    bool CanUpdate() const;

    virtual void SetState(State s);
    // Walks home as a NEST target; callback (may be empty) runs on arrival after the flag clears.
    virtual void MoveToNest(NestCallback callback = {});
    // The physics step every strategy shares: state time and the timed return, the strategy's
    // rule before the states, then the rule of the current state.
    void FixedUpdate() final;
    // Chooses a random collectable cube and walks to it; with none on the field nothing changes.
    virtual void FindRandomSugarAndMove();
    // Per-step re-targeting while the state is MOVING_TO_SUGAR.
    virtual void OnMovingToSugar();
    virtual std::string GetBotTypeName() const;

    Sugar* FindRandomSugar();
    Sugar* FindNearSugar() const;
    void MoveTo(Transform* target, NavTargetType type, NavHelper::ArrivalCallback callback = {});
    // The helper's Stop; a walk home ends with it, so the leader is no longer heading home.
    void StopWalk();

    // On the map, collectable and active.
    static bool CanCollect(const Sugar* sugar);

protected:
    // The strategies' rules, by state. The harasher keeps no state time and has no timed return.
    virtual bool UsesSharedTimers() const { return true; }
    // Runs before the state's rule; false ends the step.
    virtual bool BeforeStates() { return true; }
    virtual void OnIdle() {}
    virtual void OnAttack() {}

    // What every state timer adds per physics step.
    static float StepLength();

private:
    void StepTimers();

    std::vector<Sugar*> candidates_;  // reused by FindRandomSugar
};
