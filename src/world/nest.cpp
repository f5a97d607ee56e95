/*
 * Turns sugar carried into a nest's trigger into levels, followers and growth. OnTriggerEnter
 * takes the load from a leader of the nest's own team, and AddUnits feeds it unit by unit to
 * CheckToUpgrade, which compares the running count with the level table and calls OnUpgrade when a
 * level is reached. Subclasses add their feedback through the virtual hooks.
 */
#include "world/nest.h"

#include <string>

#include "app/event_system_service_static.h"
#include "app/game_constant.h"
#include "content/resource_controller.h"
#include "colony/match_events.h"
#include "colony/match_gate.h"
#include "colony/team.h"
#include "platform/anim/animator.h"
#include "platform/physics/collider.h"
#include "platform/ui/model_renderer.h"
#include "platform/ui/text_mesh_3d.h"
#include "world/sugar_carrier.h"

const std::vector<NestLevelData>& Nest::levelDatas() const {
    // The result is a reference, so the empty case needs a table that outlives the call.
    static const std::vector<NestLevelData> kNone;
    ResourceController* rc = ResourceController::Instance();
    return rc ? rc->nestLevelDatas : kNone;
}

void Nest::SetTeam(Team& t) {
    team = &t;
    if (ResourceController* rc = ResourceController::Instance()) {
        if (colorTeam) colorTeam->tint = rc->GetAntColor(t.faction);
        // Colour alone does not tell every team apart: the marker shape does.
        if (TextMesh3D* badge = teamBadge.get()) {
            badge->badge = MarkerShapeName(rc->GetFactionMarker(t.faction));
            badge->badgeColor = rc->GetAntColor(t.faction);
        }
    }
    UpdateDebugText();
}

void Nest::OnTriggerEnter(Collider& other) {
    GameObject& go = other.gameObject();
    if (!go.CompareTag("MainAnt")) return;
    SugarCarrier* mainAnt = go.GetComponent<SugarCarrier>();
    Team* antTeam = mainAnt ? mainAnt->carrierTeam() : nullptr;
    if (mainAnt && team && antTeam && antTeam->faction == team->faction) {
        int n = mainAnt->ReleaseToNest(*this);
        // Announced before AddUnits, so the total is worked out ahead (12 stored and 3 released
        // give 15) and the delivery comes before any level-up it causes.
        if (n > 0) MatchEvents::Delivery(team->faction, n, sugarCount + n);
        AddUnits(n);
        if (n > 0) OnAddSugar();
    }
    // Every leader entry is announced, deliveries or not; a nest without a team has no one to announce.
    if (team) EventSystemServiceStatic::DispatchAll(GameConstant::BatchEventName::OnAddSugar, *team, sugarCount);
}

// One at a time because a level-up resets the counter to 0. With 3 counted, 5 needed and 4
// arriving, the second unit levels the nest up and the other two count towards the next level;
// added in one go, they would be lost.
void Nest::AddUnits(int n) {
    for (int i = 0; i < n; ++i) {
        ++sugarCount;
        ++sugarCountToNextLevel;
        CheckToUpgrade();
    }
}

void Nest::AddSugarCheat(int s) { AddUnits(s); }

int Nest::GetNextLevelSugarNeed() const {
    const auto& table = levelDatas();
    // The level is itself the table index: a table of 3 entries serves levels 0 to 2, and level 3
    // has no next one.
    if (level < 0 || static_cast<size_t>(level) >= table.size()) return kNoNextLevel;
    return table[static_cast<size_t>(level)].sugarNeed - sugarCountToNextLevel;
}

void Nest::CheckToUpgrade() {
    const auto& table = levelDatas();
    int l = level;
    if (l < 0 || table.size() <= static_cast<size_t>(l)) return;
    NestLevelData entry = table[static_cast<size_t>(l)];
    if (sugarCountToNextLevel < entry.sugarNeed) return;
    if (entry.antCreate != 0) CreateAnt(entry.antCreate);
    sugarCountToNextLevel = 0;
    level = l + 1;
    if (team) MatchEvents::LevelUp(team->faction, level, entry.antCreate);
    // The trigger is named one above the new level: going from 1 to 2 sets "3", and reaching 9
    // sets "10", the last.
    if (level <= kLastTriggeredLevel && nestAnim) nestAnim->SetTrigger(std::to_string(l + 2));
    // Called last, so overrides see the new level and a cleared counter.
    OnUpgrade();
}

void Nest::CreateAnt(int num) {
    MatchGate* match = MatchGate::Current();
    if (!match || !team) return;
    for (int i = 0; i < num; ++i) match->HatchAnt(*team, transform().position());
}

void Nest::OnUpgrade() {
    if (onLevelUp) onLevelUp(level);
    currentScale += kGrowthPerLevel;
    transform().SetLocalScale(glm::vec3(currentScale));
}
