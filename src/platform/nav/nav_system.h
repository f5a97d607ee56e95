#pragma once
// The navigation system: holds the installed navmesh and the crowd of agents walking on it.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/nav/nav_mesh_builder.h"

class NavMeshAgent;
class dtCrowd;
class dtNavMeshQuery;

// Crowd tuning; read when a navmesh is installed (SetNavMesh again to apply changes).
struct NavCrowdSettings {
    int initialCapacity = 128;          // grows fourfold when full, every agent walking on as it was, up to
                                        // NavSystem::kMaxCrowdAgents
    float collisionQueryRange = 2.5f;   // neighbours and walls gathered within this many radii
    float avoidanceQueryRange = 5.f;    // the same while avoiding: it needs to see others coming
    float pathOptimizationRange = 12.f; // shortcut raycasts reach this many radii ahead
    float separationWeight = 2.f;
    float avoidanceHorizon = 2.5f;      // seconds ahead avoidance looks for collisions
    float avoidanceDesiredWeight = 2.f; // pull toward the wanted velocity against the collision penalties
    float avoidanceCurrentWeight = 0.75f;
    float avoidanceSideWeight = 0.75f;
    float avoidanceToiWeight = 2.5f;
    // An agent is held up when, far from its end, it covers under blockedSpeed of the way its velocity
    // asks for. It then side-steps to its right (a share of its speed) and, at Medium, avoids for a while.
    float blockedSpeed = 0.5f;
    float blockedMinRemaining = 1.f;
    float sidestep = 0.4f;
    float avoidanceHold = 1.f;
    bool anticipateTurns = true;
    bool separation = true;
    bool optimizeTopology = true;       // re-searches one agent's path per update (corridors slid after a moving end)
    int visibilityInterval = 4;         // frames between one agent's shortcut raycasts (agents staggered); 0: never
    int maxFullPlansPerUpdate = 16;     // new path searches started per update; the rest wait a frame
    // On: a new path is searched at once, inside the update that applies the destination, instead of
    // through Detour's path queue (which finishes about one long search per update); agents that start
    // in the same polygon and head for the same polygon in one update share one search. Off by default.
    bool directPlans = false;
    float minReplanInterval = 0.25f;    // seconds between full path searches of one agent
    float retargetTolerance = 0.08f;    // a moving destination may drift this fraction of the agent's distance
                                        // to it before the path's end is slid after it
    // Seconds of game time between crowd updates; 0: every frame. Between updates an agent's next position
    // runs on along its velocity, so game code steering after it still moves smoothly.
    float updateInterval = 0.f;
    // With an interval: the agents are dealt into this many groups whose updates are spread evenly over
    // the interval (5 groups at 1/12 s and 60 frames a second: one group a frame), so no frame carries
    // the whole crowd. Each agent still moves once per interval. While one group moves, every other
    // agent stands in the crowd as an obstacle at where it has walked to by now (its position run on
    // along its velocity): separation, collisions and avoidance see all agents, whatever their group.
    int updateGroups = 1;
    // Agents marked relaxed (NavMeshAgent::SetRelaxed: nothing near them needs them to react quickly) move
    // every relaxedInterval seconds instead, in relaxedGroups groups of their own spread over that interval,
    // standing as obstacles for the others meanwhile as other groups' agents do. 0: the mark is ignored.
    float relaxedInterval = 0.f;
    int relaxedGroups = 1;
    // With intervals, on: every frame each agent's transform (updatePosition on) eases toward where the
    // crowd will have it by then, its last crowd position run on along its velocity and its corners (never
    // past the end of its path or where braking halts it), at up to 1.5 times its speed, and turns toward
    // that velocity: it is drawn walking smoothly between its group's moves, and a move is never seen as a
    // jump. The crowd itself walks as without it. Off: the transform stands still between the moves.
    bool runOnBetweenMoves = false;
};

// What the last update did, for tuning and benchmarks.
struct NavUpdateStats {
    int agents = 0;         // simulated
    int fullPlans = 0;      // path searches started
    int slides = 0;         // path ends slid after a moving destination
    int deferred = 0;       // destination changes left for a later update
    int leashed = 0;        // simulated positions pulled back toward their transforms
    int obstacles = 0;      // other groups' agents standing in as obstacles
    int outOfReach = 0;     // other groups' agents left out, out of every moving agent's reach
    int sharedPlans = 0;    // direct plans served by a search another agent made in the same update
    int holding = 0;        // simulated agents standing at their path's end
    int cornerPolys = 0;    // polygons of the simulated agents' corridors
};

class NavSystem : public EngineSystem {
public:
    static NavSystem& Get() { return Engine::Get().System<NavSystem>(); }

    // The most agents one crowd holds: Detour's neighbour grid numbers its entries (up to four an agent) in
    // 16 bits, and past that its lists run into one another. Agents beyond it wait off the crowd for a place.
    static constexpr int kMaxCrowdAgents = 16383;

    NavSystem();
    ~NavSystem() override;

    // Main thread. Agents already enabled join the crowd at their transforms; nullptr clears.
    void SetNavMesh(std::shared_ptr<NavMeshData> data);
    void ClearNavMesh() { SetNavMesh(nullptr); }
    const std::shared_ptr<NavMeshData>& navMesh() const { return mesh_; }
    bool hasNavMesh() const { return mesh_ != nullptr; }

    // Nearest navmesh point within maxDistance horizontally (and the same vertically) of p.
    bool SamplePosition(const glm::vec3& p, float maxDistance, glm::vec3* hit) const;

    NavCrowdSettings settings;

    int agentCount() const { return static_cast<int>(agents_.size()); }
    int crowdAgentCount() const;
    int crowdCapacity() const { return capacity_; }
    const NavUpdateStats& lastUpdate() const { return stats_; }

    void OnUpdate() override;
    void OnSceneUnloaded() override { ClearNavMesh(); }

    // Used by NavMeshAgent.
    void Register(NavMeshAgent& a);
    void Unregister(NavMeshAgent& a);
    bool Warp(NavMeshAgent& a, const glm::vec3& groundPos);
    void MoveSimulated(NavMeshAgent& a, const glm::vec3& groundPos);
    void Regroup(NavMeshAgent& a);
    void ResetPath(NavMeshAgent& a);
    bool PathPartial(const NavMeshAgent& a) const;
    glm::vec3 PathEnd(const NavMeshAgent& a) const;

    // Advances the whole crowd by dt seconds. OnUpdate moves the groups that are due instead, each by
    // the scaled time gathered since it last moved.
    void Step(float dt);
    // Scaled seconds since the agent's group last moved (0 right after its update).
    float sinceLastStep(const NavMeshAgent& a) const;
    // Seconds between two moves of the agent's group; 0: every update.
    float intervalOf(const NavMeshAgent& a) const;

private:
    struct Impl;
    void CreateCrowd(int capacity);
    void ReserveLists();
    bool GrowCrowd(int capacity);
    bool JoinCrowd(NavMeshAgent& a);
    void LeaveCrowd(NavMeshAgent& a);
    void SyncParams(NavMeshAgent& a, int frameSlot);
    void FollowMovedTransform(NavMeshAgent& a);
    bool KeepLeashed(NavMeshAgent& a);
    bool Replace(NavMeshAgent& a, const glm::vec3& groundPos);
    void ApplyDestination(NavMeshAgent& a, int& planBudget);
    void FullPlan(NavMeshAgent& a, unsigned ref, const float* pos);
    bool DirectPlan(NavMeshAgent& a, unsigned ref, const float* pos);
    void ReadBack(NavMeshAgent& a, float dt);
    bool RunsOn() const;
    void DrawRunOn(float frameDt);
    glm::vec3 RunOnPoint(const NavMeshAgent& a) const;
    void RunOn(NavMeshAgent& a, float frameDt);
    void StepGroup(int group, float dt, int planBudget);
    void ResetGroups();
    static bool Earlier(const NavMeshAgent* x, int listIndex);
    void AddMember(NavMeshAgent& a);
    void RemoveMember(NavMeshAgent& a);
    const glm::quat& Facing(NavMeshAgent& a, float vx, float vz) const;
    static void SetAvoidance(dtCrowd& crowd, const NavCrowdSettings& settings);
    int GroupFor(const NavMeshAgent& a) const;
    void MarkReach(int group);  // the cells within reach of the group's agents
    int ReachCell(const float* pos) const;

    // One crowd group: its agents move together, the others stand as obstacles meanwhile.
    struct Group {
        float interval = 0.f; // seconds between its turns; 0: every update
        bool relaxed = false; // deals the relaxed agents
        float phase = 0.f;    // scaled seconds toward its next turn
        float elapsed = 0.f;  // scaled seconds since it last moved
        int steps = 0;        // its updates so far, to stagger the shortcut raycasts
        std::vector<NavMeshAgent*> members;  // in registration order, as the crowd's work is handed out
    };

    std::unique_ptr<Impl> impl_;
    std::shared_ptr<NavMeshData> mesh_;
    std::vector<NavMeshAgent*> agents_;  // enabled agents in registration order; each removes itself in OnDisable
    int capacity_ = 0;
    int joined_ = 0;  // agents in the crowd
    std::vector<Group> groups_{Group{}};
    int groupsFor_ = 1;     // the updateGroups the groups were dealt for
    float intervalFor_ = 0.f;
    int relaxedFor_ = 0;    // the relaxed groups they were dealt for (0: none)
    float relaxedIntervalFor_ = 0.f;
    int FastGroups() const;
    int RelaxedGroups() const;
    // Obstacles' crowd state, put back after a group's update.
    struct Standing {
        int index;
        float pos[3];
    };
    std::vector<Standing> standing_;
    std::vector<int> outOfReach_;  // crowd indices switched off for one update
    std::vector<float> ahead_;     // by group: how far on its agents stand, in seconds of their velocity
    // A coarse grid over the map, a cell as wide as an agent reaches: a group's update marks the cells
    // around its agents, and another group's agent outside them stays out of that update altogether.
    std::vector<uint32_t> reach_;
    uint32_t reachStamp_ = 0;
    float reachCell_ = 1.f;
    int reachW_ = 0, reachH_ = 0;
    float maxRadius_ = 0.f;
    // Direct plans of the current update, by start and end polygon.
    struct SharedPath {
        unsigned start, end;
        int offset, count;
        bool partial;
    };
    std::vector<SharedPath> shared_;
    std::vector<unsigned> sharedPolys_;
    NavUpdateStats stats_;
};
