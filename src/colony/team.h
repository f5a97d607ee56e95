#pragma once
// One competing colony: its leader, nest, number, holder object, completion and looks.
// The match controller's `teams` list owns every Team; ants and nests point at theirs.
// The operations that move ants (SetTeamHolder, AddAnt, Complete, PlayWinAnim) are built with the ants.
#include <optional>

#include "content/faction.h"
#include "content/skin_data.h"
#include "platform/core/object.h"

class AntChild;
class MainAnt;
class Nest;

class Team {
public:
    Ref<MainAnt> mainAnt;
    Ref<Nest> nest;
    Faction faction = Faction::NONE;
    Ref<Transform> teamHolder;  // parent of the leader, the nest and every follower
    bool completed = false;     // reached the winning total and left the field
    std::optional<SkinData> skinData;
    std::optional<HatData> hatData;

    Team() = default;
    explicit Team(Faction f) : faction(f) {}
    Team(const Team&) = delete;
    Team& operator=(const Team&) = delete;

    void SetFaction(Faction f) { faction = f; }
    void SetSkin(std::optional<SkinData> skin, std::optional<HatData> hat);
    // Parents the leader and the nest under holder, keeping their world positions.
    void SetTeamHolder(Transform& holder);
    // A hatched or recruited follower joins: parented, given a slot and the team, listed by the leader.
    void AddAnt(AntChild& newAnt);
    // Off the field: the leader and then each listed follower are deactivated.
    void Complete();
    void PlayWinAnim();

    bool IsMe() const { return faction == Faction::TEAM_1; }
};
