#include "ants/autopilot.h"

#include <cmath>
#include <limits>

#include "colony/match_gate.h"
#include "ants/my_main_ant.h"
#include "colony/match_gate.h"
#include "colony/team.h"
#include "platform/core/engine.h"
#include "platform/input/joystick.h"
#include "world/nest.h"
#include "world/sugar.h"

namespace {
glm::vec3 PilotFlat(glm::vec3 v) {
    v.y = 0.f;
    return v;
}

bool PilotCanTake(const Sugar* s) {
    return s && s->isReady && s->canCollect && s->gameObject().activeInHierarchy();
}


template <class F>
void ForEachRivalOf(const Team* mine, F&& f) {
    MatchGate* match = MatchGate::Current();
    if (!match) return;
    for (const auto& entry : match->Teams()) {
        const Team& t = *entry;
        if (&t == mine || t.completed) continue;
        if (MainAnt* leader = t.mainAnt.get())
            if (leader->gameObject().activeInHierarchy()) f(*leader);
    }
}
}  // namespace

bool Autopilot::Bind() {
    if (!mainAnt) mainAnt.Reset(Engine::Get().FindObjectOfType<MyMainAnt>());
    if (!joystick) joystick.Reset(Engine::Get().FindObjectOfType<Joystick>());
    return mainAnt && joystick;
}

void Autopilot::Push(const glm::vec2& v) {
    if (Joystick* j = joystick.get()) j->SetOverride(v);
}

void Autopilot::OnDisable() {
    if (Joystick* j = joystick.get()) j->ClearOverride();
}

Sugar* Autopilot::PickSugar(const glm::vec3& from) const {
    const MyMainAnt* leader = mainAnt.get();
    const Team* mine = leader ? leader->team : nullptr;
    const Nest* nest = mine ? mine->nest.get() : nullptr;
    float load = leader && leader->GetTotalTeamCap() > 0
                     ? static_cast<float>(leader->totalTeamSugar) / static_cast<float>(leader->GetTotalTeamCap())
                     : 0.f;
    Sugar* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    // Every cube on the map counts, replacements and a scene's own cubes too, as a person sees them.
    for (Sugar* s : Sugar::Enabled()) {
        if (s->destroyed() || !PilotCanTake(s) || (shunned_.get() == s && shunTime_ > 0.f)) continue;
        glm::vec3 p = s->transform().position();
        float score = glm::length(PilotFlat(p - from));
        // The fuller the team, the more a cube on the way home is worth.
        if (nest) score += load * 0.5f * glm::length(PilotFlat(p - nest->transform().position()));
        bool nearThief = false;
        if (leader && leader->totalTeamSugar > 0) {
            ForEachRivalOf(mine, [&](MainAnt& rival) {
                if (rival.GetAntChildCount() > leader->GetAntChildCount() &&
                    glm::length(PilotFlat(rival.transform().position() - p)) < thiefAvoidRadius)
                    nearThief = true;
            });
        }
        if (nearThief) score += 2.f * thiefAvoidRadius;
        if (score < bestScore) {
            bestScore = score;
            best = s;
        }
    }
    return best;
}

glm::vec3 Autopilot::AvoidThieves(const glm::vec3& from, const glm::vec3& dir) const {
    const MyMainAnt* leader = mainAnt.get();
    if (!leader || leader->totalTeamSugar <= 0) return dir;
    glm::vec3 push = dir;
    ForEachRivalOf(leader->team, [&](MainAnt& rival) {
        if (rival.GetAntChildCount() <= leader->GetAntChildCount()) return;
        glm::vec3 away = PilotFlat(from - rival.transform().position());
        float d = glm::length(away);
        if (d < 1e-3f || d > thiefAvoidRadius) return;
        push += away / d * (1.5f * (thiefAvoidRadius - d) / thiefAvoidRadius);
    });
    float len = glm::length(push);
    return len > 1e-4f ? push / len : dir;
}

void Autopilot::FixedUpdate() {
    if (!Bind()) return;
    if (!MatchCanUpdate()) {
        if (joystick->hasOverride()) joystick->ClearOverride();
        return;
    }
    MyMainAnt& leader = *mainAnt;
    Team* team = leader.team;
    Nest* nest = team ? team->nest.get() : nullptr;
    glm::vec3 pos = leader.transform().position();

    retargetCounter_ -= Time::deltaTime;
    bool targetGone = !headingHome_ && !PilotCanTake(targetSugar_.get());
    if (retargetCounter_ <= 0.f || targetGone) {
        retargetCounter_ = retargetSeconds;
        int carried = leader.totalTeamSugar;
        int goal = std::numeric_limits<int>::max();
        if (nest) {
            goal = nest->GetNextLevelSugarNeed();
            if (MatchGate* match = MatchGate::Current()) goal = std::min(goal, match->WinScore() - nest->sugarCount);
        }
        Sugar* pick = PickSugar(pos);
        bool enough = carried >= goal || static_cast<float>(carried) >= deliverShare * static_cast<float>(leader.GetTotalTeamCap());
        headingHome_ = nest && carried > 0 && (leader.isTeamFullSugar || enough || !pick);
        targetSugar_.Reset(headingHome_ ? nullptr : pick);
        if (headingHome_)
            destination_ = nest->transform().position();
        else if (pick)
            destination_ = pick->transform().position();
        else
            destination_ = pos;
    }
    if (!headingHome_ && targetSugar_) destination_ = targetSugar_->transform().position();

    glm::vec3 to = PilotFlat(destination_ - pos);
    float dist = glm::length(to);

    // Standing on a cube that will not come: it was touched before it was ready, and only a new
    // touch takes it. Walk to another one for a while, as a person would step off and back on.
    shunTime_ -= Time::deltaTime;
    if (!headingHome_ && targetSugar_ && dist < kOnTopDistance) {
        onTopTime_ += Time::deltaTime;
        if (onTopTime_ > kOnTopPatience) {
            shunned_ = targetSugar_;
            shunTime_ = kShunSeconds;
            onTopTime_ = 0.f;
            retargetCounter_ = 0.f;
        }
    } else {
        onTopTime_ = 0.f;
    }
    // Loaded but already inside the nest (the entry that delivers has passed): walk out and back in.
    if (headingHome_ && dist < kInNestDistance) {
        inNestTime_ += Time::deltaTime;
        if (inNestTime_ > kOnTopPatience) {
            leaveTime_ = kLeaveSeconds;
            inNestTime_ = 0.f;
        }
    } else {
        inNestTime_ = 0.f;
    }
    if (leaveTime_ > 0.f) {
        leaveTime_ -= Time::deltaTime;
        glm::vec3 out = dist > 1e-3f ? -to / dist : glm::vec3(1, 0, 0);
        Push(glm::vec2(out.x, out.z));
        return;
    }

    if (dist < 0.05f) {
        Push(glm::vec2(0.f));
        return;
    }
    glm::vec3 dir = AvoidThieves(pos, to / dist);

    // Pushing without getting anywhere: slide sideways for a moment.
    stuckClock_ += Time::deltaTime;
    if (stuckClock_ >= 0.5f) {
        float moved = glm::length(PilotFlat(pos - lastPos_));
        stuckClock_ = 0.f;
        lastPos_ = pos;
        if (moved < 0.1f) sidestep_ = 0.5f;
    }
    if (sidestep_ > 0.f) {
        sidestep_ -= Time::deltaTime;
        dir = glm::normalize(dir + glm::vec3(dir.z, 0.f, -dir.x) * 1.5f);
    }
    Push(glm::vec2(dir.x, dir.z));
}
