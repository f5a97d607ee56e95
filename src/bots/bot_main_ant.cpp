/*
 * Runs the shared part of a bot leader's physics step: the timers, then the strategy's
 * BeforeStates rule, then the rule of the current state. Those rules hand walks to the navigation
 * helper, and the arrival callbacks set the next state or start the next walk. MOVING_TO_NEST has
 * no rule of its own here, so a leader leaves that state through a callback or another SetState
 * call.
 */
#include "bots/bot_main_ant.h"

#include "colony/match_gate.h"
#include "ants/nav_helper.h"
#include "colony/team.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "world/nest.h"
#include "world/sugar.h"
#include "world/sugar_generator.h"

const char* StateName(State s) {
    switch (s) {
        case State::NONE: return "NONE";
        case State::IDLE: return "IDLE";
        case State::MOVING_TO_SUGAR: return "MOVING_TO_SUGAR";
        case State::MOVING_TO_NEST: return "MOVING_TO_NEST";
        case State::ATTACK: return "ATTACK";
    }
    return "?";
}

bool BotMainAnt::CanUpdate() const { return MatchCanUpdate(); }

float BotMainAnt::StepLength() { return Time::fixedDeltaTime; }

bool BotMainAnt::CanCollect(const Sugar* sugar) {
    return sugar && !sugar->destroyed() && sugar->canCollect && sugar->gameObject().activeInHierarchy();
}

// Setting the state it already has still restarts the time, so a pause measured by
// timeInCurrentState begins anew.
void BotMainAnt::SetState(State s) {
    state = s;
    timeInCurrentState = 0;
}

void BotMainAnt::MoveTo(Transform* target, NavTargetType type, NavHelper::ArrivalCallback callback) {
    NavHelper* nav = navHelper.get();
    if (!nav) return;
    // Any other walk drops the walk home and its arrival callback, which alone would clear the flag.
    if (type != NavTargetType::NEST) isComeBackNest = false;
    nav->SetTarget(target, type, std::move(callback));
}

void BotMainAnt::StopWalk() {
    if (NavHelper* nav = navHelper.get()) nav->Stop();
    isComeBackNest = false;
}

void BotMainAnt::MoveToNest(NestCallback callback) {
    Nest* nest = team ? team->nest.get() : nullptr;
    if (!nest) return;
    isComeBackNest = true;
    Ref<BotMainAnt> self(this);
    // The callback runs later, when the leader may be gone, so it holds a Ref and checks it
    // instead of keeping a raw this.
    MoveTo(&nest->transform(), NavTargetType::NEST, [self, callback = std::move(callback)]() mutable {
        BotMainAnt* bot = self.get();
        if (!bot) return;
        // Cleared before the callback runs: if the callback started another walk home, clearing
        // afterwards would wipe the flag of that new walk.
        bot->isComeBackNest = false;
        if (callback) callback();
    });
}

void BotMainAnt::FixedUpdate() {
    if (!CanUpdate()) return;
    if (UsesSharedTimers()) StepTimers();
    if (!BeforeStates()) return;
    switch (state) {
        // Leaving NONE uses up this step; OnIdle first runs on the next one.
        case State::NONE: SetState(State::IDLE); break;
        case State::IDLE: OnIdle(); break;
        case State::MOVING_TO_SUGAR: OnMovingToSugar(); break;
        case State::ATTACK: OnAttack(); break;
        default: break;
    }
}

void BotMainAnt::StepTimers() {
    const float dt = StepLength();
    timeInCurrentState += dt;
    // Only the carrying clock pauses here, and it keeps its sum. With timeToBack at 5, 3 s of
    // carrying, an emptied stack and 2 s more of carrying still fire the return.
    if (isComeBackNest || totalSugar <= 0) return;
    timeToBackCounter += dt;
    if (timeToBackCounter >= timeToBack) {
        timeToBackCounter = 0;
        Ref<BotMainAnt> self(this);
        MoveToNest([self] {
            if (BotMainAnt* bot = self.get()) bot->FindRandomSugarAndMove();
        });
        SetState(State::MOVING_TO_NEST);
    }
}

Sugar* BotMainAnt::FindRandomSugar() {
    SugarGenerator* generator = SugarGenerator::Instance();
    if (!generator) return nullptr;
    candidates_.clear();
    for (const auto& ref : generator->sugars)
        if (Sugar* s = ref.get(); CanCollect(s)) candidates_.push_back(s);
    if (candidates_.empty()) return nullptr;
    // The upper end of the range is excluded, so 4 candidates give an index from 0 to 3.
    return candidates_[static_cast<size_t>(Random::Range(0, static_cast<int>(candidates_.size())))];
}

Sugar* BotMainAnt::FindNearSugar() const {
    SugarGenerator* generator = SugarGenerator::Instance();
    if (!generator) return nullptr;
    const glm::vec3 here = transform().position();
    Sugar* best = nullptr;
    float bestDistance = kNearSearchBound;
    for (const auto& ref : generator->sugars) {
        Sugar* s = ref.get();
        if (!CanCollect(s)) continue;
        float d = Vec::Distance(here, s->transform().position());
        // The strict comparison leaves out a cube at kNearSearchBound or beyond, and on a tie
        // keeps the one listed first.
        if (d < bestDistance) {
            bestDistance = d;
            best = s;
        }
    }
    return best;
}

void BotMainAnt::FindRandomSugarAndMove() {
    Sugar* sugar = FindRandomSugar();
    if (!sugar) return;
    currentMoveToSugar.Reset(sugar);
    Ref<BotMainAnt> self(this);
    MoveTo(&sugar->transform(), NavTargetType::SUGAR, [self] {
        if (BotMainAnt* bot = self.get()) bot->SetState(State::IDLE);
    });
    SetState(State::MOVING_TO_SUGAR);
}

void BotMainAnt::OnMovingToSugar() {
    changeSugarTimeCounter += StepLength();
    // The counter runs only in this state and starts over only when it fires, so with
    // changeSugarTime at 10, 6 s towards one cube and 4 s towards the next add up to a change.
    if (changeSugarTimeCounter >= changeSugarTime) {
        changeSugarTimeCounter = 0;
        FindRandomSugarAndMove();
        return;
    }
    // A chosen cube that was destroyed counts as taken; one never chosen does not.
    const bool chosen = !currentMoveToSugar.SameTarget(Ref<Sugar>());
    if (chosen && !CanCollect(currentMoveToSugar.get())) FindRandomSugarAndMove();
}

std::string BotMainAnt::GetBotTypeName() const { return BotAntTypeDisplayName(botType); }
