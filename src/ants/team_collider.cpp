/*
 * Turns trigger contacts into recruits and timed sugar thefts. An entering rival goes into
 * combatTeams and its clock in timeStay starts at zero; Update advances the clocks, and once one
 * passes takeTimeIter, CheckToTake compares follower counts and TakeSugarFromTeam moves a cube. An
 * exit, or a rival off the field, removes the rival from combatTeams while its clock entry stays
 * for reuse. Both volumes of a contact keep their own lists and judge for themselves, and the
 * strict comparison lets only the larger team steal.
 */
#include "ants/team_collider.h"

#include <algorithm>
#include <limits>

#include "ants/ant_child.h"
#include "ants/main_ant.h"
#include "colony/match_gate.h"
#include "colony/match_events.h"
#include "colony/team.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "world/sugar.h"

namespace {
int FollowerCount(const TeamCollider& t) {
    const MainAnt* leader = t.mainAnt.get();
    return leader ? leader->GetAntChildCount() : 0;
}

Faction FactionOf(const MainAnt* leader) {
    return leader && leader->team ? leader->team->faction : Faction::NONE;
}

Sugar* TopCube(const Ant& ant) {
    const auto& stack = ant.GetListSugars();
    return stack.empty() ? nullptr : stack.back().get();
}
}  // namespace

TeamCollider::TeamCollider() {
    constexpr size_t kRivalRoom = 16;
    combatTeams.reserve(kRivalRoom);
    timeStay.reserve(kRivalRoom);
}

// The result points into timeStay, so an emplace_back that reallocates makes it stale; use it at
// once and don't store it.
float* TeamCollider::TimeStay(const TeamCollider& rival) {
    for (auto& [team, time] : timeStay)
        if (team == &rival) return &time;
    return nullptr;
}

bool TeamCollider::OnField(const TeamCollider& t) {
    if (t.destroyed() || !t.isActiveAndEnabled()) return false;
    const MainAnt* leader = t.mainAnt.get();
    return leader && leader->isActiveAndEnabled() && !(leader->team && leader->team->completed);
}

bool TeamCollider::InCombatWith(const TeamCollider& t) const {
    return std::any_of(combatTeams.begin(), combatTeams.end(), [&](const Ref<TeamCollider>& r) { return r.get() == &t; });
}

void TeamCollider::OnTriggerEnter(Collider& other) {
    if (!MatchCanUpdate()) return;
    GameObject& go = other.gameObject();

    MainAnt* leader = mainAnt.get();
    // Only an ant without a team is taken, so touching a rival's follower recruits nobody.
    if (AntChild* stray = go.GetComponent<AntChild>(); stray && !stray->team && leader && leader->team) {
        leader->team->AddAnt(*stray);
        MatchEvents::Recruit(leader->team->faction, Faction::NONE);
    }

    if (TeamCollider* rival = go.GetComponent<TeamCollider>(); rival && rival != this && !InCombatWith(*rival)) {
        combatTeams.emplace_back(rival);
        if (float* time = TimeStay(*rival)) *time = 0.f;
        else timeStay.emplace_back(rival, 0.f);
    }
}

void TeamCollider::OnTriggerExit(Collider& other) {
    if (!MatchCanUpdate()) return;
    TeamCollider* rival = other.gameObject().GetComponent<TeamCollider>();
    if (!rival) return;
    std::erase_if(combatTeams, [&](const Ref<TeamCollider>& r) { return r.get() == rival; });
}

void TeamCollider::Update() {
    if (!MatchCanUpdate()) return;
    // By index: a theft runs change callbacks that must not invalidate the walk.
    for (size_t i = 0; i < combatTeams.size();) {
        TeamCollider* rival = combatTeams[i].get();
        // The erase moves the next rival into slot i, so the index stays put.
        if (!rival || !OnField(*rival)) {
            combatTeams.erase(combatTeams.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (float* time = TimeStay(*rival)) {
            *time += Time::deltaTime;
            // With 0.5 and frames of 0.2 s the clock reads 0.2, 0.4, 0.6: the third frame
            // triggers, and the extra 0.1 is dropped by the reset. The reset also holds when no
            // cube moves, so the next try waits a full interval.
            if (*time > takeTimeIter) {
                *time = 0.f;
                CheckToTake(*rival);
            }
        }
        ++i;
    }
}

void TeamCollider::CheckToTake(TeamCollider& t) {
    // Update has checked the rival but not this volume, whose own leader may be inactive or its
    // team completed.
    if (!OnField(t) || !OnField(*this)) return;
    if (FollowerCount(t) < FollowerCount(*this)) TakeSugarFromTeam(t);
}

bool TeamCollider::TakeSugarFromTeam(TeamCollider& t) {
    MainAnt* thief = mainAnt.get();
    MainAnt* victimLeader = t.mainAnt.get();
    if (!thief || !victimLeader) return false;

    // Receiver: the first follower, in joining order, that carries nothing. Never the leader.
    Ant* receiver = nullptr;
    for (const auto& ref : thief->GetListAnts()) {
        Ant* a = ref.get();
        if (a && a->totalSugar <= 0) {
            receiver = a;
            break;
        }
    }
    if (!receiver) return false;

    // Victim: the rival follower nearest the thief's leader that holds a cube (the first in joining
    // order among equally near ones), else the rival leader itself.
    const glm::vec3 from = thief->transform().position();
    Ant* victim = nullptr;
    Sugar* cube = nullptr;
    float nearest = std::numeric_limits<float>::infinity();
    for (const auto& ref : victimLeader->GetListAnts()) {
        Ant* a = ref.get();
        if (!a) continue;
        Sugar* top = TopCube(*a);
        if (!top) continue;
        float d = Vec::Distance(from, a->transform().position());
        // The first holder is taken without comparing; after that only a strictly smaller distance
        // wins, so distances 3, 2, 2 pick the second.
        if (!victim || d < nearest) {
            nearest = d;
            victim = a;
            cube = top;
        }
    }
    if (!victim) {
        cube = TopCube(*victimLeader);
        if (cube) victim = victimLeader;
    }
    if (!cube) return false;

    // The victim gives the cube up only once the receiver holds it, so a refusal loses nothing.
    const int units = cube->score;
    if (!receiver->AddSugar(*cube, true)) return false;
    victim->LostSugar(*cube);
    // Sent after both ants have changed, with the units read before the hand-over.
    MatchEvents::Theft(FactionOf(victimLeader), FactionOf(thief), units);
    return true;
}
