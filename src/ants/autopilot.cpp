#include "ants/autopilot.h"

#include <cmath>
#include <array>
#include <limits>

#include "ants/my_main_ant.h"
#include "colony/match_gate.h"
#include "colony/team.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/input/joystick.h"
#include "platform/ui/camera.h"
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
    if (!profileTaken_) {
        profileTaken_ = true;
        if (PlayerProfile::selected) {
            profile = *PlayerProfile::selected;
            deliverShare = profile.deliverShare;
        }
        random_.Seed(Random::seed());
    }
    return mainAnt && joystick;
}

bool Autopilot::Sees(const glm::vec3& p) const {
    if (profile.seesWholeMap) return true;
    const Camera* cam = Camera::main();
    if (!cam) return true;  // no view to limit it
    glm::vec3 v = cam->WorldToViewportPoint(p);
    float m = profile.viewMargin;
    return v.z > 0.f && v.x >= m && v.x <= 1.f - m && v.y >= m && v.y <= 1.f - m;
}

float Autopilot::DrawReaction() { return random_.Range(profile.reactionMin, profile.reactionMax); }

void Autopilot::Steer(glm::vec2 v) {
    if (profile.steerNoiseDegrees <= 0.f && profile.turnDegreesPerSecond <= 0.f) {
        Push(v);
        return;
    }
    float len = glm::length(v);
    if (len < 1e-4f) {
        Push(v);
        return;
    }
    float dt = Time::deltaTime;
    // The thumb wanders: a new offset every so often, eased into.
    if (profile.steerNoiseDegrees > 0.f) {
        noiseClock_ -= dt;
        if (noiseClock_ <= 0.f) {
            noiseClock_ = profile.steerNoiseSeconds;
            noiseTarget_ = glm::radians(random_.Range(-profile.steerNoiseDegrees, profile.steerNoiseDegrees));
        }
        noiseAngle_ += (noiseTarget_ - noiseAngle_) * std::min(1.f, dt / profile.steerNoiseSeconds * 3.f);
    }
    float want = std::atan2(v.y, v.x) + noiseAngle_;
    glm::vec2 aim = glm::vec2(std::cos(want), std::sin(want)) * len;
    if (profile.turnDegreesPerSecond <= 0.f || glm::length(hand_) < 1e-4f) {
        hand_ = aim;
    } else {
        // The thumb slides straight toward where it wants to be, at the rim's turning rate, cutting
        // across the pad for a sharp turn as a thumb does. Swept along the rim instead, the heading
        // could not turn faster than the limit and the leader would circle a cube beside it for good.
        glm::vec2 to = aim - hand_;
        float step = glm::radians(profile.turnDegreesPerSecond) * dt;
        float d = glm::length(to);
        hand_ = d <= step ? aim : hand_ + to * (step / d);
        // Over the middle the pad reads nothing: hold just past its dead zone, toward the aim.
        if (glm::length(hand_) < 0.06f) hand_ = glm::normalize(aim) * 0.06f;
    }
    Push(hand_);
}

glm::vec3 Autopilot::Wander(const glm::vec3& pos) {
    // Nothing in view: walk somewhere for a while to look around, as a person pans by walking.
    wanderClock_ -= Time::deltaTime;
    if (wanderClock_ <= 0.f || glm::length(PilotFlat(wanderPoint_ - pos)) < 1.f) {
        wanderClock_ = 2.5f;
        float a = random_.Range(0.f, 2.f * glm::pi<float>());
        // Every other time roughly toward the middle of the map (the origin), so it does not hug an edge.
        if (glm::length(PilotFlat(pos)) > 2.f && random_.value() < 0.5f)
            a = std::atan2(-pos.z, -pos.x) + random_.Range(-1.f, 1.f);
        wanderPoint_ = pos + glm::vec3(std::cos(a), 0.f, std::sin(a)) * 8.f;
    }
    return wanderPoint_;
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
    // The few best so far, best first (one for the plain autopilot).
    constexpr size_t kMaxChoice = 10;
    std::array<std::pair<float, Sugar*>, kMaxChoice> best{};
    size_t keep = static_cast<size_t>(std::clamp(profile.chooseAmong, 1, static_cast<int>(kMaxChoice)));
    size_t count = 0;
    // Every cube on the map counts, replacements and a scene's own cubes too, as a person sees them.
    for (Sugar* s : Sugar::Enabled()) {
        if (s->destroyed() || !PilotCanTake(s) || (shunned_.get() == s && shunTime_ > 0.f)) continue;
        glm::vec3 p = s->transform().position();
        if (!Sees(p)) continue;
        float score = glm::length(PilotFlat(p - from));
        // The fuller the team, the more a cube on the way home is worth.
        if (nest) score += load * 0.5f * glm::length(PilotFlat(p - nest->transform().position()));
        bool nearThief = false;
        if (leader && leader->totalTeamSugar > 0) {
            ForEachRivalOf(mine, [&](MainAnt& rival) {
                if (rival.GetAntChildCount() > leader->GetAntChildCount() &&
                    glm::length(PilotFlat(rival.transform().position() - p)) < thiefAvoidRadius &&
                    Sees(rival.transform().position()))
                    nearThief = true;
            });
        }
        if (nearThief) score += 2.f * thiefAvoidRadius;
        if (count == keep && score >= best[keep - 1].first) continue;
        size_t at = count < keep ? count++ : keep - 1;
        while (at > 0 && best[at - 1].first > score) {
            best[at] = best[at - 1];
            --at;
        }
        best[at] = {score, s};
    }
    if (count == 0) return nullptr;
    if (count == 1 || keep == 1) return best[0].second;
    return best[static_cast<size_t>(random_.Range(0, static_cast<int>(count)))].second;
}

glm::vec3 Autopilot::AvoidThieves(const glm::vec3& from, const glm::vec3& dir) const {
    const MyMainAnt* leader = mainAnt.get();
    if (!leader || leader->totalTeamSugar <= 0) return dir;
    glm::vec3 push = dir;
    ForEachRivalOf(leader->team, [&](MainAnt& rival) {
        if (rival.GetAntChildCount() <= leader->GetAntChildCount()) return;
        glm::vec3 away = PilotFlat(from - rival.transform().position());
        float d = glm::length(away);
        if (d < 1e-3f || d > thiefAvoidRadius || !Sees(rival.transform().position())) return;
        push += away / d * (1.5f * (thiefAvoidRadius - d) / thiefAvoidRadius);
    });
    float len = glm::length(push);
    return len > 1e-4f ? push / len : dir;
}

void Autopilot::Decide(const glm::vec3& pos, bool now) {
    MyMainAnt& leader = *mainAnt;
    Team* team = leader.team;
    Nest* nest = team ? team->nest.get() : nullptr;
    int carried = leader.totalTeamSugar;
    int goal = std::numeric_limits<int>::max();
    if (nest) {
        goal = nest->GetNextLevelSugarNeed();
        if (MatchGate* match = MatchGate::Current()) goal = std::min(goal, match->WinScore() - nest->sugarCount);
    }
    Sugar* pick = PickSugar(pos);
    bool enough = carried >= goal || static_cast<float>(carried) >= deliverShare * static_cast<float>(leader.GetTotalTeamCap());
    bool home = nest && carried > 0 && (leader.isTeamFullSugar || enough || !pick);
    if (!profile.reactsAtOnce()) {
        Sugar* current = targetSugar_.get();
        // Keeping to a cube it was already walking to, though a better one shows.
        if (!home && pick && pick != current && PilotCanTake(current) && Sees(current->transform().position()) &&
            profile.stickChance > 0.f && random_.value() < profile.stickChance)
            pick = current;
        bool changed = home != headingHome_ || (!home && pick != current);
        if (changed && !now) {
            // Something new to do: the player notices it after a moment and goes on meanwhile.
            if (pendingTime_ < 0.f) pendingTime_ = DrawReaction();
            return;
        }
        pendingTime_ = -1.f;
    }
    headingHome_ = home;
    targetSugar_.Reset(headingHome_ ? nullptr : pick);
    if (headingHome_)
        destination_ = nest->transform().position();
    else if (pick)
        destination_ = pick->transform().position();
    else
        destination_ = profile.seesWholeMap ? pos : Wander(pos);
}

void Autopilot::FixedUpdate() {
    if (!Bind()) return;
    if (!MatchCanUpdate()) {
        if (joystick->hasOverride()) joystick->ClearOverride();
        return;
    }
    glm::vec3 pos = mainAnt->transform().position();

    retargetCounter_ -= Time::deltaTime;
    bool targetGone = !headingHome_ && !PilotCanTake(targetSugar_.get());
    bool reacted = false;
    if (pendingTime_ >= 0.f) {
        pendingTime_ -= Time::deltaTime;
        reacted = pendingTime_ < 0.f;
    }
    if (retargetCounter_ <= 0.f || targetGone || reacted) {
        retargetCounter_ = retargetSeconds;
        // The next cube after one taken may have been in sight already and planned: no new reaction.
        bool planned = targetGone && targetSugar_ && pendingTime_ < 0.f && !profile.reactsAtOnce() &&
                       random_.value() < profile.planAhead;
        Decide(pos, reacted || planned);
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
        Steer(glm::vec2(out.x, out.z));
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
    Steer(glm::vec2(dir.x, dir.z));
}
