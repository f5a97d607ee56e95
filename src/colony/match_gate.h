#pragma once
// What the pieces of a match ask of the match that runs them: whether play runs, the teams, the
// winning total, the map, the hatching of followers and the end of the match. The match controller
// implements it and registers itself on creation; a scene without one has no Current().
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/ref.h"

class Behaviour;
class Team;

class MatchGate {
public:
    virtual ~MatchGate() = default;

    virtual bool canUpdate() const = 0;
    virtual const std::vector<std::unique_ptr<Team>>& Teams() const = 0;
    virtual Team* PlayerTeam() const = 0;
    virtual int WinScore() const = 0;
    virtual bool playStarted() const = 0;
    virtual bool ended() const = 0;
    virtual glm::vec3 GetRandomPositionInMap() const = 0;
    // A new follower from the pool, placed beside `at`, joins team; nothing without a template.
    virtual void HatchAnt(Team& team, const glm::vec3& at) = 0;
    // Starts the end-of-match routine; the list (the scoreboard's completedTop) must outlive it.
    virtual void EndGame(std::vector<Team*>& completedTop) = 0;
    virtual void ShowInterstitial(int currentLevel) = 0;

    // The running match, or null; reads as absent once its object is destroyed.
    static MatchGate* Current() { return owner_.get() ? current_ : nullptr; }
    static void Reset();

protected:
    static void Register(Behaviour& owner, MatchGate& gate);

private:
    static inline Ref<Behaviour> owner_;
    static inline MatchGate* current_ = nullptr;
};

// Whether play runs: the match's canUpdate; false when the scene has no match.
bool MatchCanUpdate();
