#pragma once
// Every ant of a match: a stack of sugar cubes on its back, the carrying limit, the change callback
// through which its leader keeps the team's figures, the hand-over at the nest, skin and hat.
#include <functional>
#include <vector>

#include "platform/core/object.h"
#include "world/sugar_carrier.h"

class Animator;
class MainAnt;
class Nest;
class Sugar;
class Team;

class Ant : public Behaviour, public SugarCarrier {
public:
    int fullSugarLayer = 0;          // layer mask from the template; nothing reads it
    Ref<Transform> sugarHolder;      // carried cubes are stacked under it
    Team* team = nullptr;            // owned by the match controller's list; none for a stray ant
    Ref<Transform> modelHolder;      // the skin and hat models go under it
    float currentOffSet = 0;         // local height of the next cube above the holder
    int totalSugar = 0;              // sum of the carried cubes' scores
    std::function<void(int)> onSugarChange;  // single subscriber: the team leader
    Ref<MainAnt> loadLeader;         // the leader the follower's callback tells (kept out of the callback,
                                     // whose small capture then needs no heap)
    int currentLayer = 0;
    Ref<Animator> anim;              // the skin model's animator

    void Start() override;

    // Overridable, in the order the leader classes refine them.
    virtual void OnAddSugar() {}
    virtual void SetTeam(Team& t);
    bool AddSugar(Sugar& sugar, bool showAnim) override;
    int ReleaseToNest(Nest& nest) override;
    Team* carrierTeam() const override { return team; }

    // The team nest's sugarCapacity (10 without a team or nest).
    int capacity() const;
    int GetTotalSugar() const { return totalSugar; }
    // Carried cubes, bottom first; the top is back().
    const std::vector<Ref<Sugar>>& GetListSugars() const { return _sugars; }
    bool IsFull() const { return totalSugar >= capacity(); }
    // The offered cube is not inspected: only the ant's own load counts.
    bool CanReceiveSugar(const Sugar& /*sugar*/) const { return totalSugar < capacity(); }
    void SetTotalSugar(int t);
    // Off the stack without moving it: the new owner re-attaches it.
    void LostSugar(Sugar& sugar);
    void InitSkin();
    void PlayWinAnim();
    // Room for a stack of this many cubes, in the list and in the holder's children (made ahead, e.g.
    // for an ant waiting in a pool, so that its first load allocates nothing).
    void ReserveStack(int cubes);

    static constexpr int kDefaultCapacity = 10;
    // The animator's "Run" parameter by id: followers set it every physics step.
    static int RunParameter();

protected:
    std::vector<Ref<Sugar>> _sugars;  // bottom first; the ant refers to cubes, the field owns them
};
