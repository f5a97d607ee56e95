#pragma once
// A leader's contact volume: the team with more followers takes one cube per rival every
// takeTimeIter seconds of contact, onto its first empty follower; a team-less follower that
// touches the volume joins the leader's team. Contacts come from the physics triggers.
#include <utility>
#include <vector>

#include "platform/core/object.h"

class Ant;
class MainAnt;

class TeamCollider : public Behaviour {
public:
    Ref<MainAnt> mainAnt;                    // the leader this volume belongs to
    float takeTimeIter = 0.5f;               // seconds of contact per theft
    std::vector<Ref<TeamCollider>> combatTeams;  // rivals in contact, in order of entry
    // Contact time toward the next theft, per rival; kept after separation, zeroed on a new contact.
    // A few rivals at most: a flat list, with room for a full line-up made once.
    std::vector<std::pair<const TeamCollider*, float>> timeStay;

    TeamCollider();
    float* TimeStay(const TeamCollider& rival);
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void Update() override;

    // Steals from t when t's team has strictly fewer followers.
    void CheckToTake(TeamCollider& t);
    // Moves one cube from t's team onto this team's first empty follower; true when one moved.
    bool TakeSugarFromTeam(TeamCollider& t);

    bool InCombatWith(const TeamCollider& t) const;

private:
    // A rival that has left the field (its leader deactivated or its team completed) gets no exit
    // contact, so the theft loop drops it.
    static bool OnField(const TeamCollider& t);
};
