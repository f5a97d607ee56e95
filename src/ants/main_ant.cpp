/*
 * Recounts the team's load from scratch whenever the leader's or a listed follower's onSugarChange
 * callback fires, so a missed or repeated call cannot make the total drift. A cube is offered to
 * the leader first and to one follower once the leader cannot receive it. Release at the nest
 * covers followers and leader and puts the default speed back.
 */
#include "ants/main_ant.h"

#include "colony/match_gate.h"
#include "ants/nav_helper.h"
#include "platform/core/random.h"
#include "platform/ui/text_mesh_3d.h"
#include "services/game_config.h"
#include "world/nest.h"
#include "world/sugar.h"

namespace {
// Without a GameConfig the fallbacks are 3.5 here and 3 for the heavy walk, so a loaded leader
// still slows down.
float ConfiguredDefaultSpeed() {
    GameConfig* config = GameConfig::Instance();
    return config ? config->defaultSpeed : 3.5f;
}
float ConfiguredHeavySpeed() {
    GameConfig* config = GameConfig::Instance();
    return config ? config->heavySpeed : 3.f;
}
}  // namespace

void MainAnt::Start() {
    Ant::Start();
    // OnSugarChange is virtual, so a derived leader's override runs from this callback too.
    onSugarChange = [this](int su) { OnSugarChange(su); };
}

void MainAnt::AddAnt(Ant& ant) {
    for (const auto& a : ants)
        if (a.get() == &ant) return;
    ants.emplace_back(&ant);
    ant.loadLeader.Reset(this);
    // The leader is looked up through loadLeader at call time, so a follower whose leader is gone
    // reports to nobody.
    ant.onSugarChange = [follower = &ant](int su) {
        if (MainAnt* leader = follower->loadLeader.get()) leader->OnSugarChange(su);
    };
}

void MainAnt::OnSugarChange(int /*su*/) {
    int total = totalSugar;
    bool full = IsFull();
    for (const auto& ref : ants) {
        Ant* a = ref.get();
        // Followers that no longer exist add nothing and do not stop the team from counting as
        // full.
        if (!a) continue;
        total += a->totalSugar;
        if (!a->IsFull()) full = false;
    }
    totalTeamSugar = total;
    // The text goes first because OnTeamFullSugar reads its enabled state: a total of 0 hides
    // both.
    UpdateTotalSugarText(totalTeamSugar);
    OnTeamFullSugar(full);
}

void MainAnt::UpdateTotalSugarText(int num) {
    if (!totalSugarText) return;
    totalSugarText->text = std::to_string(num);
    totalSugarText->enabled = num > 0;  // an empty-handed team shows no "0" over its leader
}

void MainAnt::OnTeamFullSugar(bool isFull) {
    isTeamFullSugar = isFull;
    if (TextMesh3D* tag = fullTag.get()) tag->enabled = isFull && totalSugarText && totalSugarText->enabled;
}

void MainAnt::SetSpeed(float sp) {
    speed = sp;
    if (navHelper) navHelper->SetSpeed(sp);
}

bool MainAnt::AddSugar(Sugar& sugar, bool showAnim) {
    if (!MatchCanUpdate()) return false;
    // A leader without followers skips the hand-off even when full, leaving the answer to
    // Ant::AddSugar.
    if (!CanReceiveSugar(sugar) && !ants.empty()) {
        // Full leader: the emptiest follower with room takes it, first in joining order on a tie.
        Ant* best = nullptr;
        for (const auto& ref : ants) {
            Ant* a = ref.get();
            if (!a || !a->CanReceiveSugar(sugar) || a->totalSugar >= kHandOffLimit) continue;
            // Strictly less keeps the earlier ant: loads 4, 2, 2 pick the second.
            if (!best || a->totalSugar < best->totalSugar) best = a;
        }
        return best ? best->AddSugar(sugar, false) : false;
    }
    bool taken = Ant::AddSugar(sugar, showAnim);
    // Carrying exactly the capacity keeps the normal speed; one more brings the heavy one.
    if (totalSugar > capacity()) SetSpeed(ConfiguredHeavySpeed());
    OnAddSugar();
    return taken;
}

int MainAnt::ReleaseToNest(Nest& nest) {
    int sum = 0;
    for (const auto& ref : ants)
        if (Ant* a = ref.get()) sum += a->ReleaseToNest(nest);
    // The qualified call releases the leader's own load; an unqualified one would recurse into
    // this override.
    sum += Ant::ReleaseToNest(nest);
    SetSpeed(ConfiguredDefaultSpeed());
    return sum;
}

Transform* MainAnt::GetChildTarget() {
    if (childTargets.empty()) return nullptr;
    int i = Random::Range(0, static_cast<int>(childTargets.size()));
    return childTargets[static_cast<size_t>(i)].get();
}
