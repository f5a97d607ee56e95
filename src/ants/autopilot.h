#pragma once
// A scripted player for headless runs and demos: it pushes the on-screen joystick as a person would
// (toward the nearest ready cube, home when the team carries enough, around thieves), and never moves
// the leader itself.
#include <glm/glm.hpp>

#include "ants/player_profile.h"
#include "platform/core/object.h"

class Joystick;
class MyMainAnt;
class Sugar;

class Autopilot : public Behaviour {
public:
    Ref<MyMainAnt> mainAnt;       // found on the first step when not set
    Ref<Joystick> joystick;       // found on the first step when not set
    float deliverShare = 0.8f;    // go home once the team carries this share of what the nest still needs
    float thiefAvoidRadius = 3.5f;
    float retargetSeconds = 0.25f;
    // How it plays; taken from PlayerProfile::selected on the first step when one was named.
    PlayerProfile profile;

    void FixedUpdate() override;
    void OnDisable() override;

    // Where the autopilot is heading, for demos and tests.
    glm::vec3 destination() const { return destination_; }
    bool headingHome() const { return headingHome_; }
    // Seconds left before a decision it has made is acted on; negative when none waits.
    float reactionLeft() const { return pendingTime_; }
    // Whether the player this profile stands for would notice something at p.
    bool Sees(const glm::vec3& p) const;
    // The next reaction delay (a draw of the profile's own generator).
    float DrawReaction();

private:
    bool Bind();
    Sugar* PickSugar(const glm::vec3& from) const;
    glm::vec3 AvoidThieves(const glm::vec3& from, const glm::vec3& dir) const;
    void Push(const glm::vec2& v);
    // Push through a person's hand: the profile's wander and turning limit.
    void Steer(glm::vec2 v);
    void Decide(const glm::vec3& pos, bool now);
    glm::vec3 Wander(const glm::vec3& pos);

    static constexpr float kOnTopDistance = 0.4f;
    static constexpr float kOnTopPatience = 0.3f;
    static constexpr float kShunSeconds = 2.f;
    static constexpr float kInNestDistance = 1.f;
    static constexpr float kLeaveSeconds = 0.8f;

    Ref<Sugar> targetSugar_;
    Ref<Sugar> shunned_;
    float shunTime_ = 0;
    float onTopTime_ = 0;
    float inNestTime_ = 0;
    float leaveTime_ = 0;
    glm::vec3 destination_{0.f};
    bool headingHome_ = false;
    float retargetCounter_ = 0;
    glm::vec3 lastPos_{0.f};
    float stuckClock_ = 0;
    float sidestep_ = 0;

    bool profileTaken_ = false;
    mutable ProfileRandom random_;  // drawn from while picking, too
    float pendingTime_ = -1.f;
    glm::vec2 hand_{0.f};          // where the thumb holds the joystick
    float noiseAngle_ = 0.f, noiseTarget_ = 0.f, noiseClock_ = 0.f;
    glm::vec3 wanderPoint_{0.f};
    float wanderClock_ = 0.f;
};
