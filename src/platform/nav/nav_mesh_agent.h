#pragma once
// An agent of the navigation crowd: plans a path to its destination and walks it among other agents.
#include <glm/glm.hpp>

#include "platform/core/object.h"

class NavSystem;

// How hard an agent works at getting past the agents near it. Every level is pushed out of overlaps.
// None: nothing more. Low: separation, and a side-step when held up. Medium: also velocity-sampling avoidance
// while held up. Good and High: that avoidance all the time, with finer sampling (the dearest by far).
enum class ObstacleAvoidanceType { None, Low, Medium, Good, High };

// Positions here are where the agent's transform stands: the point on the navmesh raised by baseOffset.
class NavMeshAgent : public Behaviour {
public:
    float speed = 3.5f;            // units per second
    float angularSpeed = 120.f;    // degrees per second, with updateRotation
    float acceleration = 8.f;      // units per second squared
    float radius = 0.5f;
    float height = 2.f;
    float baseOffset = 0.f;        // height of the transform above the navmesh
    float stoppingDistance = 0.f;  // holds still once the path's end is this close
    // On: the crowd moves the transform every update. Off: game code moves it and the simulated
    // position stays within leashDistance of it.
    bool updatePosition = true;
    bool updateRotation = true;
    float leashDistance = 0.f;     // 0: the larger of 2 x radius and 0.3 s of travel at speed
    ObstacleAvoidanceType obstacleAvoidanceType = ObstacleAvoidanceType::Low;

    ~NavMeshAgent() override;

    void OnEnable() override;
    void OnDisable() override;

    // Plans toward pos at the next crowd update; false when the agent is switched off.
    bool SetDestination(const glm::vec3& pos);
    void ResetPath();
    // Places the agent at the navmesh point nearest pos and moves the transform there.
    bool Warp(const glm::vec3& pos);

    glm::vec3 destination() const { return destination_; }
    glm::vec3 nextPosition() const;
    // Moves the simulated position over the navmesh toward pos (the transform too with updatePosition).
    void SetNextPosition(const glm::vec3& pos);
    glm::vec3 steeringTarget() const;  // next corner of the path; the simulated position without one
    glm::vec3 velocity() const { return velocity_; }
    float remainingDistance() const;   // along the path; infinite while the path is pending
    bool hasPath() const { return hasPath_; }
    bool pathPending() const { return pathPending_ || (destinationDirty_ && isOnNavMesh() && !hasPath_); }
    bool isOnNavMesh() const { return crowdIndex_ >= 0; }
    // Whether the path was cut short by its search, and where it ends, as the crowd has it now.
    bool pathPartial() const;
    glm::vec3 pathEnd() const;
    bool isStopped() const { return isStopped_; }
    void SetStopped(bool stopped) { isStopped_ = stopped; }  // keeps the path, brakes to a halt

    float effectiveLeash() const;

    // Agents that walk together (a formation) are best put in one crowd group, so that the crowd's
    // updates find them near each other; -1 (the default) deals the agent to the smallest group.
    void SetCrowdGroup(int hint);
    int crowdGroupHint() const { return groupHint_; }
    // A relaxed agent moves at the crowd's relaxed interval (when the crowd has one): for walkers that
    // nothing near needs to react quickly. Its path and destination stay as they are.
    void SetRelaxed(bool relaxed);
    bool relaxed() const { return relaxed_; }

private:
    friend class NavSystem;
    void ClearPathState();

    NavSystem* system_ = nullptr;  // set while registered with the navigation system
    int listIndex_ = -1;
    int crowdIndex_ = -1;
    int group_ = 0;                  // crowd group, dealt on registration
    int groupHint_ = -1;
    bool relaxed_ = false;
    // Request state.
    glm::vec3 destination_{0.f};
    bool hasDestination_ = false;
    bool destinationDirty_ = false;
    bool isStopped_ = false;
    bool holding_ = false;           // inside stoppingDistance of the end
    float lastFullPlan_ = -1e9f;     // game time of the last full path request
    float lastPlaceAttempt_ = -1e9f;
    bool warnedOffMesh_ = false;
    bool warnedFull_ = false;
    float avoidUntil_ = -1.f;        // game time until which a Medium agent avoids
    // Simulation state read back after each crowd update (ground level, no baseOffset).
    glm::vec3 simPosition_{0.f};
    glm::vec3 velocity_{0.f};
    glm::vec3 steeringCorner_{0.f};
    bool hasCorner_ = false;
    float remaining_ = 0.f;
    bool hasPath_ = false;
    bool pathPending_ = false;
    bool pathEndKnown_ = false;      // the corners reach the path's end
    // The turn toward the last velocity seen, kept while the velocity stays the same.
    float faceVx_ = 0.f, faceVz_ = 0.f;
    glm::quat face_{1.f, 0.f, 0.f, 0.f};
    bool faceKnown_ = false;
    glm::vec3 lastWritten_{0.f};     // transform position written by the crowd, to notice outside moves
    bool wroteTransform_ = false;
    // Parameters last handed to the crowd.
    struct Sent {
        float speed = -1, acceleration = -1, radius = -1, height = -1, range = -1;
        int avoidance = -1;
    } sent_;
};
