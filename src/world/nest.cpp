#include "world/nest.h"

#include <string>

#include "ants/ant_child.h"
#include "ants/main_ant.h"
#include "app/event_system_service_static.h"
#include "app/game_constant.h"
#include "content/resource_controller.h"
#include "match/game_controller.h"
#include "match/match_events.h"
#include "match/team.h"
#include "platform/anim/animator.h"
#include "platform/core/random.h"
#include "platform/physics/collider.h"
#include "platform/ui/model_renderer.h"

const std::vector<NestLevelData>& Nest::levelDatas() const {
    static const std::vector<NestLevelData> kNone;
    ResourceController* rc = ResourceController::Instance();
    return rc ? rc->nestLevelDatas : kNone;
}

void Nest::SetTeam(Team& t) {
    team = &t;
    if (colorTeam)
        if (ResourceController* rc = ResourceController::Instance()) colorTeam->tint = rc->GetAntColor(t.faction);
    UpdateDebugText();
}

void Nest::OnTriggerEnter(Collider& other) {
    GameObject& go = other.gameObject();
    if (!go.CompareTag("MainAnt")) return;
    MainAnt* mainAnt = go.GetComponent<MainAnt>();
    if (mainAnt && team && mainAnt->team && mainAnt->team->faction == team->faction) {
        int n = mainAnt->ReleaseToNest(*this);
        if (n > 0) MatchEvents::Delivery(team->faction, n, sugarCount + n);
        AddUnits(n);
        if (n > 0) OnAddSugar();
    }
    // Every leader entry is announced, deliveries or not; a nest without a team has no one to announce.
    if (team) EventSystemServiceStatic::DispatchAll(GameConstant::BatchEventName::OnAddSugar, *team, sugarCount);
}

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
    if (level <= kLastTriggeredLevel && nestAnim) nestAnim->SetTrigger(std::to_string(l + 2));
    OnUpgrade();
}

void Nest::CreateAnt(int num) {
    GameController* gc = GameController::Instance();
    if (!gc || !team) return;
    for (int i = 0; i < num; ++i) {
        AntChild* ant = gc->CreateNewAnt();
        if (!ant) continue;
        int dx = Random::Range(-1, 1);
        int dz = Random::Range(-1, 1);
        ant->transform().SetPosition(transform().position() + glm::vec3(static_cast<float>(dx), 0.f, static_cast<float>(dz)));
        team->AddAnt(*ant);
    }
}

void Nest::OnUpgrade() {
    if (onLevelUp) onLevelUp(level);
    currentScale += kGrowthPerLevel;
    transform().SetLocalScale(glm::vec3(currentScale));
}
