// The operations of a team that move its ants: the record sits below the ants, these sit with them.
#include "colony/team.h"

#include "ants/ant_child.h"
#include "ants/main_ant.h"
#include "world/nest.h"

// Moves only the leader and the nest under the new holder; an ant recruited afterwards gets there
// through AddAnt, which reads teamHolder.
void Team::SetTeamHolder(Transform& holder) {
    teamHolder.Reset(&holder);
    if (MainAnt* leader = mainAnt.get()) leader->transform().SetParent(&holder, true);
    if (Nest* n = nest.get()) n->transform().SetParent(&holder, true);
}

// Without a leader the ant still gets the holder and the team, but no target and no entry in a
// leader's list.
void Team::AddAnt(AntChild& newAnt) {
    if (Transform* holder = teamHolder.get()) newAnt.transform().SetParent(holder, true);
    MainAnt* leader = mainAnt.get();
    if (leader) newAnt.target.Reset(leader->GetChildTarget());
    newAnt.SetTeam(*this);
    if (leader) leader->AddAnt(newAnt);
}

void Team::Complete() {
    // Set before the leader check, so a team without one completes too; TeamCollider::OnField
    // reads this flag.
    completed = true;
    MainAnt* leader = mainAnt.get();
    if (!leader) return;
    leader->gameObject().SetActive(false);
    for (const auto& ref : leader->GetListAnts())
        if (Ant* ant = ref.get()) ant->gameObject().SetActive(false);
}

void Team::PlayWinAnim() {
    MainAnt* leader = mainAnt.get();
    if (!leader) return;
    leader->PlayWinAnim();
    for (const auto& ref : leader->GetListAnts())
        if (Ant* ant = ref.get()) ant->PlayWinAnim();
}
