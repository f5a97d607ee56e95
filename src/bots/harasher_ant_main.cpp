/*
 * Steers the leader between gathering and chasing. OnIdle keeps or picks a victim and enters
 * ATTACK while that victim's leader carries sugar; OnAttack follows that leader until it is empty
 * or off the field, or until its own team is full. The victim is remembered between chases and
 * forgotten when a walk home starts.
 */
#include "bots/harasher_ant_main.h"

#include "colony/match_gate.h"
#include "colony/team.h"

namespace {
// A team off the field is no victim: its leader is gone from the map.
MainAnt* LeaderOf(const Team* t) {
    if (!t || t->completed) return nullptr;
    MainAnt* leader = t->mainAnt.get();
    return leader && leader->gameObject().activeInHierarchy() ? leader : nullptr;
}
}  // namespace

Team* HarasherAntMain::FindWeakTeam() const {
    MatchGate* match = MatchGate::Current();
    if (!match) return nullptr;
    const int own = GetAntChildCount();
    for (const auto& t : match->Teams()) {
        if (!t || t.get() == team) continue;
        MainAnt* leader = LeaderOf(t.get());
        if (!leader) continue;
        // An equal team is not weaker: with 5 followers of its own, a team of 4 qualifies and a
        // team of 5 does not.
        if (leader->totalSugar >= 1 && leader->GetAntChildCount() < own) return t.get();
    }
    return nullptr;
}

void HarasherAntMain::MoveToNest(NestCallback callback) {
    BotMainAnt::MoveToNest(std::move(callback));
    // This also ends a chase: on the next step OnAttack finds no victim and sets IDLE, where
    // isComeBackNest holds back new decisions until arrival.
    attackTeam = nullptr;
}

void HarasherAntMain::OnIdle() {
    if (isComeBackNest) return;
    if (isTeamFullSugar) {
        MoveToNest();
        return;
    }
    if (!attackTeam) attackTeam = FindWeakTeam();
    MainAnt* victim = LeaderOf(attackTeam);
    if (victim && victim->totalSugar >= 1) SetState(State::ATTACK);
    else FindRandomSugarAndMove();
}

void HarasherAntMain::OnAttack() {
    MainAnt* victim = LeaderOf(attackTeam);
    if (victim && victim->totalSugar != 0) {
        if (!isTeamFullSugar) {
            // Re-issued every step so the chase follows the moving leader.
            MoveTo(&victim->transform(), NavTargetType::ANT);
        } else {
            Ref<BotMainAnt> self(this);
            MoveToNest([self] {
                if (BotMainAnt* bot = self.get()) bot->SetState(State::IDLE);
            });
        }
    } else {
        SetState(State::IDLE);
    }
}
