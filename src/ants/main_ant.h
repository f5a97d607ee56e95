#pragma once
// A team leader: keeps the team's carried total and full flag, hands cubes it cannot take to its
// emptiest follower, offers formation slots, releases the whole team's load at the nest.
#include <vector>

#include "ants/ant.h"

class NavHelper;
class TextMesh3D;

class MainAnt : public Ant {
public:
    Ref<TextMesh3D> totalSugarText;
    Ref<TextMesh3D> fullTag;        // shown while the whole team carries all it can
    float speed = 3.5f;
    Ref<NavHelper> navHelper;                 // bot leaders walk through it
    std::vector<Ref<Transform>> childTargets; // formation slots attached to the leader; at least one
    bool isTeamFullSugar = false;
    std::vector<Ref<Ant>> ants;               // followers in order of joining
    int totalTeamSugar = 0;

    void Start() override;
    bool AddSugar(Sugar& sugar, bool showAnim) override;
    int ReleaseToNest(Nest& nest) override;

    virtual void OnSugarChange(int su);
    virtual void UpdateTotalSugarText(int num);
    virtual void OnTeamFullSugar(bool isFull);
    virtual void SetSpeed(float sp);

    int GetTotalTeamSugar() const { return totalTeamSugar; }
    int GetTotalTeamCap() const { return (GetAntChildCount() + 1) * capacity(); }
    int GetAntChildCount() const { return static_cast<int>(ants.size()); }
    const std::vector<Ref<Ant>>& GetListAnts() const { return ants; }
    void ReserveFollowers(size_t n) { ants.reserve(n); }
    // Lists a follower and routes its change callback here; a listed ant is not added twice.
    void AddAnt(Ant& ant);
    // A random formation slot; null only when the template has none.
    Transform* GetChildTarget();

    // Followers at or above this total are never picked for a hand-off.
    static constexpr int kHandOffLimit = 999;
};
