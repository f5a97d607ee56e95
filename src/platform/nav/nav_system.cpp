#include "platform/nav/nav_system.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_system_impl.h"

namespace {

constexpr float kRejoinInterval = 0.5f;  // seconds between placement attempts of an agent off the mesh
constexpr int kQueryNodes = 2048;
constexpr float kRunOnHop = 3.f;  // drawn positions this far from the crowd's are put there at once

// Avoidance sample patterns for Medium, Good and High (divisions, rings, depth).
constexpr unsigned char kAvoidance[3][3] = {{5, 2, 1}, {5, 2, 2}, {7, 3, 3}};

glm::vec3 V(const float* p) { return {p[0], p[1], p[2]}; }
void Put(float* dst, const glm::vec3& v) {
    dst[0] = v.x;
    dst[1] = v.y;
    dst[2] = v.z;
}
float Dist2D(float dx, float dz) { return std::sqrt(dx * dx + dz * dz); }
float Dist2D(const glm::vec3& a, const glm::vec3& b) { return Dist2D(a.x - b.x, a.z - b.z); }
float Dist2D(const float* a, const float* b) { return Dist2D(a[0] - b[0], a[2] - b[2]); }

bool Pending(unsigned char s) {
    return s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

static_assert(sizeof(dtPolyRef) == sizeof(unsigned), "NavSystem passes polygon references as unsigned");

glm::vec3 Ground(const NavMeshAgent& a) { return a.transform().position() - glm::vec3(0, a.baseOffset, 0); }

}  // namespace

NavSystem::NavSystem() : impl_(std::make_unique<Impl>()) {}

NavSystem::~NavSystem() {
    for (NavMeshAgent* a : agents_) {
        a->system_ = nullptr;
        a->listIndex_ = -1;
        a->crowdIndex_ = -1;
    }
}

int NavSystem::crowdAgentCount() const {
    int n = 0;
    for (const NavMeshAgent* a : agents_) n += a->crowdIndex_ >= 0;
    return n;
}

void NavSystem::SetNavMesh(std::shared_ptr<NavMeshData> data) {
    for (NavMeshAgent* a : agents_) {
        a->crowdIndex_ = -1;
        a->ClearPathState();
    }
    impl_->Free();
    capacity_ = 0;
    joined_ = 0;
    mesh_ = std::move(data);
    if (!mesh_) return;
    impl_->query = dtAllocNavMeshQuery();
    if (!impl_->query || dtStatusFailed(impl_->query->init(mesh_->navMesh(), kQueryNodes))) {
        Log::Error("navmesh query could not be created; navigation is off");
        impl_->Free();
        mesh_.reset();
        return;
    }
    int cap = std::clamp(settings.initialCapacity, 16, kMaxCrowdAgents);
    while (cap < static_cast<int>(agents_.size()) + 1 && cap < kMaxCrowdAgents) cap = std::min(cap * 2, kMaxCrowdAgents);
    CreateCrowd(cap);
}

void NavSystem::CreateCrowd(int capacity) {
    if (impl_->crowd) dtFreeCrowd(impl_->crowd);
    impl_->crowd = dtAllocCrowd();
    float maxRadius = mesh_->input().agentRadius;
    for (const NavMeshAgent* a : agents_) maxRadius = std::max(maxRadius, a->radius);
    if (!impl_->crowd || !impl_->crowd->init(capacity, maxRadius, mesh_->navMesh())) {
        Log::Error("navigation crowd of {} agents could not be created", capacity);
        if (impl_->crowd) dtFreeCrowd(impl_->crowd);
        impl_->crowd = nullptr;
        capacity_ = 0;
        return;
    }
    capacity_ = capacity;
    maxRadius_ = maxRadius;
    ReserveLists();
    SetAvoidance(*impl_->crowd, settings);
    joined_ = 0;
    for (NavMeshAgent* a : agents_) {
        a->crowdIndex_ = -1;
        a->lastPlaceAttempt_ = -1e9f;
        JoinCrowd(*a);
    }
}

// A larger crowd takes every agent over as it stands - its place, path, target, velocity and
// neighbours, at the same index - so growing is not seen in the walk. Only the searches waiting in the
// old crowd's path queue are asked again, and the wall segments around each agent gathered anew.
bool NavSystem::GrowCrowd(int capacity) {
    dtCrowd* grown = dtAllocCrowd();
    float maxRadius = maxRadius_;
    for (const NavMeshAgent* a : agents_) maxRadius = std::max(maxRadius, a->radius);
    if (!grown || !grown->init(capacity, maxRadius, mesh_->navMesh())) {
        Log::Error("navigation crowd of {} agents could not be created", capacity);
        if (grown) dtFreeCrowd(grown);
        return false;
    }
    SetAvoidance(*grown, settings);
    dtCrowd* old = impl_->crowd;
    for (int i = 0; i < old->getAgentCount(); ++i) {
        const dtCrowdAgent* from = old->getAgent(i);
        if (!from->active) continue;
        dtCrowdAgent* to = grown->getEditableAgent(i);
        to->active = true;
        to->state = from->state == DT_CROWDAGENT_STATE_OFFMESH ? static_cast<unsigned char>(DT_CROWDAGENT_STATE_WALKING)
                                                               : from->state;
        to->partial = from->partial;
        to->corridor.reset(from->corridor.getFirstPoly(), from->corridor.getPos());
        if (from->corridor.getPathCount() > 0)
            to->corridor.setCorridor(from->corridor.getTarget(), from->corridor.getPath(), from->corridor.getPathCount());
        to->boundary.reset();
        to->topologyOptTime = from->topologyOptTime;
        std::copy(std::begin(from->neis), std::end(from->neis), std::begin(to->neis));
        to->nneis = from->nneis;
        to->desiredSpeed = from->desiredSpeed;
        dtVcopy(to->npos, from->npos);
        dtVcopy(to->disp, from->disp);
        dtVcopy(to->dvel, from->dvel);
        dtVcopy(to->nvel, from->nvel);
        dtVcopy(to->vel, from->vel);
        to->params = from->params;
        std::copy(std::begin(from->cornerVerts), std::end(from->cornerVerts), std::begin(to->cornerVerts));
        std::copy(std::begin(from->cornerFlags), std::end(from->cornerFlags), std::begin(to->cornerFlags));
        std::copy(std::begin(from->cornerPolys), std::end(from->cornerPolys), std::begin(to->cornerPolys));
        to->ncorners = from->ncorners;
        const bool queued = from->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                            from->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
        to->targetState = queued ? static_cast<unsigned char>(DT_CROWDAGENT_TARGET_REQUESTING) : from->targetState;
        to->targetRef = from->targetRef;
        dtVcopy(to->targetPos, from->targetPos);
        to->targetPathqRef = DT_PATHQ_INVALID;
        to->targetReplan = from->targetReplan;
        to->targetReplanTime = from->targetReplanTime;
    }
    dtFreeCrowd(old);
    impl_->crowd = grown;
    capacity_ = capacity;
    maxRadius_ = maxRadius;
    ReserveLists();
    return true;
}

// Room for as many agents as the crowd holds, so that joining it allocates nothing.
void NavSystem::ReserveLists() {
    const size_t n = static_cast<size_t>(capacity_);
    agents_.reserve(n);
    for (Group& g : groups_) g.members.reserve(n);
    standing_.reserve(n);
    outOfReach_.reserve(n);
}

void NavSystem::SetAvoidance(dtCrowd& crowd, const NavCrowdSettings& settings) {
    dtObstacleAvoidanceParams p = *crowd.getObstacleAvoidanceParams(0);
    for (int i = 0; i < 3; ++i) {
        p.velBias = 0.5f;
        p.horizTime = settings.avoidanceHorizon;
        p.weightDesVel = settings.avoidanceDesiredWeight;
        p.weightCurVel = settings.avoidanceCurrentWeight;
        p.weightSide = settings.avoidanceSideWeight;
        p.weightToi = settings.avoidanceToiWeight;
        p.adaptiveDivs = kAvoidance[i][0];
        p.adaptiveRings = kAvoidance[i][1];
        p.adaptiveDepth = kAvoidance[i][2];
        crowd.setObstacleAvoidanceParams(i, &p);
    }
}

// ---- registration

void NavSystem::Register(NavMeshAgent& a) {
    if (a.system_ == this) return;
    a.system_ = this;
    a.listIndex_ = static_cast<int>(agents_.size());
    agents_.push_back(&a);
    a.group_ = GroupFor(a);
    AddMember(a);
    a.lastPlaceAttempt_ = -1e9f;
    JoinCrowd(a);
}

bool NavSystem::Earlier(const NavMeshAgent* x, int listIndex) { return x->listIndex_ < listIndex; }

void NavSystem::AddMember(NavMeshAgent& a) {
    auto& list = groups_[static_cast<size_t>(a.group_)].members;
    list.insert(std::lower_bound(list.begin(), list.end(), a.listIndex_, Earlier), &a);
}

void NavSystem::RemoveMember(NavMeshAgent& a) {
    if (a.group_ < 0 || a.group_ >= static_cast<int>(groups_.size())) return;
    auto& list = groups_[static_cast<size_t>(a.group_)].members;
    auto it = std::lower_bound(list.begin(), list.end(), a.listIndex_, Earlier);
    if (it != list.end() && *it == &a) list.erase(it);
}

int NavSystem::GroupFor(const NavMeshAgent& a) const {
    const int fast = std::min(FastGroups(), static_cast<int>(groups_.size()));
    const int total = static_cast<int>(groups_.size());
    // A relaxed agent goes to the relaxed groups when there are any.
    const int lo = a.relaxed_ && total > fast ? fast : 0;
    const int hi = a.relaxed_ && total > fast ? total : std::max(1, fast);
    if (a.groupHint_ >= 0) return lo + a.groupHint_ % (hi - lo);
    // The smallest group takes it (the first of equals), so the groups stay even as agents come and go.
    int best = lo;
    for (int g = lo + 1; g < hi; ++g)
        if (groups_[static_cast<size_t>(g)].members.size() < groups_[static_cast<size_t>(best)].members.size()) best = g;
    return best;
}

void NavSystem::Regroup(NavMeshAgent& a) {
    if (a.system_ != this) return;
    RemoveMember(a);
    a.group_ = GroupFor(a);
    AddMember(a);
}

void NavSystem::Unregister(NavMeshAgent& a) {
    if (a.system_ != this) return;
    LeaveCrowd(a);
    RemoveMember(a);
    // Keeps registration order, so the crowd's work is handed out the same way on every run.
    agents_.erase(agents_.begin() + a.listIndex_);
    for (size_t i = static_cast<size_t>(a.listIndex_); i < agents_.size(); ++i)
        agents_[i]->listIndex_ = static_cast<int>(i);
    a.system_ = nullptr;
    a.listIndex_ = -1;
}

bool NavSystem::JoinCrowd(NavMeshAgent& a) {
    if (!impl_->crowd || a.crowdIndex_ >= 0) return a.crowdIndex_ >= 0;
    a.lastPlaceAttempt_ = Time::time;
    float at[3];
    if (!impl_->Nearest(Ground(a), at)) {
        if (!a.warnedOffMesh_) {
            glm::vec3 p = a.transform().position();
            Log::Warning("navigation agent '{}' at ({:.2f}, {:.2f}, {:.2f}) is not close enough to the navmesh",
                         a.name(), p.x, p.y, p.z);
            a.warnedOffMesh_ = true;
        }
        return false;
    }
    dtCrowdAgentParams params{};  // SyncParams below fills in the rest
    params.radius = a.radius;
    params.height = a.height;
    params.collisionQueryRange = a.radius * settings.collisionQueryRange;
    params.pathOptimizationRange = a.radius * settings.pathOptimizationRange;
    params.userData = &a;
    // Fourfold: a level placing its agents in bulk grows it while it sets up, and those joining in play fit.
    if (joined_ >= capacity_ && capacity_ < kMaxCrowdAgents) GrowCrowd(std::min(capacity_ * 4, kMaxCrowdAgents));
    const int idx = impl_->crowd->addAgent(at, &params);
    if (idx < 0) {  // full, and it could not grow: tried again later
        if (capacity_ >= kMaxCrowdAgents && !a.warnedFull_) {
            Log::Warning("navigation crowd is full at {} agents; '{}' waits for a place", capacity_, a.name());
            a.warnedFull_ = true;
        }
        return false;
    }
    ++joined_;
    a.crowdIndex_ = idx;
    a.warnedOffMesh_ = false;
    a.warnedFull_ = false;
    a.sent_ = {};
    a.simPosition_ = V(at);
    a.velocity_ = glm::vec3(0.f);
    a.hasCorner_ = false;
    if (a.updatePosition) {
        a.transform().SetPosition(a.simPosition_ + glm::vec3(0, a.baseOffset, 0));
        a.lastWritten_ = a.transform().position();
        a.wroteTransform_ = true;
    }
    if (a.hasDestination_) {
        a.destinationDirty_ = true;
        a.lastFullPlan_ = -1e9f;
    }
    SyncParams(a, 0);
    return true;
}

void NavSystem::LeaveCrowd(NavMeshAgent& a) {
    if (a.crowdIndex_ >= 0 && impl_->crowd) {
        impl_->crowd->removeAgent(a.crowdIndex_);
        --joined_;
    }
    a.crowdIndex_ = -1;
    a.ClearPathState();
}

// ---- per-agent steps before the crowd update

void NavSystem::SyncParams(NavMeshAgent& a, int frameSlot) {
    dtCrowd* crowd = impl_->crowd;
    const float maxSpeed = (a.isStopped_ || a.holding_) ? 0.f : a.speed;
    using Q = ObstacleAvoidanceType;
    const Q q = a.obstacleAvoidanceType;
    const int avoid = static_cast<int>(q);
    const bool avoiding = q >= Q::Good || (q == Q::Medium && Time::time < a.avoidUntil_);
    const float range = a.radius * (avoiding ? settings.avoidanceQueryRange : settings.collisionQueryRange);
    NavMeshAgent::Sent& s = a.sent_;
    if (s.speed != maxSpeed || s.acceleration != a.acceleration || s.radius != a.radius || s.height != a.height ||
        s.range != range || s.avoidance != avoid) {
        dtCrowdAgentParams p = crowd->getAgent(a.crowdIndex_)->params;
        p.maxSpeed = maxSpeed;
        p.maxAcceleration = a.acceleration;
        p.radius = a.radius;
        p.height = a.height;
        p.collisionQueryRange = range;
        p.pathOptimizationRange = a.radius * settings.pathOptimizationRange;
        p.separationWeight = settings.separationWeight;
        p.obstacleAvoidanceType = static_cast<unsigned char>(std::max(0, avoid - 2));
        crowd->updateAgentParameters(a.crowdIndex_, &p);
        s = {maxSpeed, a.acceleration, a.radius, a.height, range, avoid};
    }
    unsigned char flags = 0;
    if (settings.anticipateTurns) flags |= DT_CROWD_ANTICIPATE_TURNS;
    if (settings.separation && q >= Q::Low) flags |= DT_CROWD_SEPARATION;
    if (settings.optimizeTopology) flags |= DT_CROWD_OPTIMIZE_TOPO;
    if (avoiding) flags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    // The shortcut raycast is the dearest step after avoidance; a few frames' delay costs nothing visible.
    if (settings.visibilityInterval > 0 &&
        (groups_[static_cast<size_t>(a.group_)].steps + frameSlot) % settings.visibilityInterval == 0)
        flags |= DT_CROWD_OPTIMIZE_VIS;
    crowd->getEditableAgent(a.crowdIndex_)->params.updateFlags = flags;
}

void NavSystem::FollowMovedTransform(NavMeshAgent& a) {
    // With position updates on, someone else moved the transform: the agent goes there.
    if (a.updatePosition && a.wroteTransform_ && glm::distance(a.transform().position(), a.lastWritten_) > 1e-4f) {
        MoveSimulated(a, Ground(a));
        a.lastWritten_ = a.transform().position();  // followed, or where it could not go: drawn from there on
    }
}

bool NavSystem::KeepLeashed(NavMeshAgent& a) {
    const glm::vec3 ground = Ground(a);
    const dtCrowdAgent* ag = impl_->crowd->getAgent(a.crowdIndex_);
    const glm::vec3 sim = V(ag->npos);
    const float d = Dist2D(sim, ground);
    const float leash = a.effectiveLeash();
    if (d <= leash) return false;
    glm::vec3 clamp = ground + (sim - ground) * (leash / d);
    clamp.y = sim.y;
    ++stats_.leashed;
    MoveSimulated(a, clamp);
    return true;
}

void NavSystem::MoveSimulated(NavMeshAgent& a, const glm::vec3& groundPos) {
    if (a.crowdIndex_ < 0 || !impl_->crowd) {
        if (a.updatePosition) a.transform().SetPosition(groundPos + glm::vec3(0, a.baseOffset, 0));
        return;
    }
    dtCrowdAgent* ag = impl_->crowd->getEditableAgent(a.crowdIndex_);
    float want[3];
    Put(want, groundPos);
    const float near = std::max(a.radius, 0.25f);
    bool slid = ag->corridor.getPathCount() > 0 && ag->corridor.movePosition(want, impl_->query, &impl_->filter);
    if (slid && Dist2D(ag->corridor.getPos(), want) > near) {
        // Short of the point: fine if the point is off the mesh and this is as close as the mesh gets.
        float snapped[3];
        slid = impl_->Nearest(groundPos, snapped) && Dist2D(snapped, ag->corridor.getPos()) <= near;
    }
    if (slid) {
        dtVcopy(ag->npos, ag->corridor.getPos());
    } else if (!Replace(a, groundPos)) {  // a jump beyond what a slide along the surface reaches
        return;
    }
    a.simPosition_ = V(ag->npos);
    if (a.updatePosition) {
        a.transform().SetPosition(a.simPosition_ + glm::vec3(0, a.baseOffset, 0));
        a.lastWritten_ = a.transform().position();
        a.wroteTransform_ = true;
    }
}

bool NavSystem::Replace(NavMeshAgent& a, const glm::vec3& groundPos) {
    float at[3];
    const dtPolyRef ref = impl_->Nearest(groundPos, at);
    if (!ref) return false;
    dtCrowdAgent* ag = impl_->crowd->getEditableAgent(a.crowdIndex_);
    ag->corridor.reset(ref, at);
    ag->boundary.reset();
    ag->partial = false;
    ag->topologyOptTime = 0;
    ag->targetReplanTime = 0;
    ag->nneis = 0;
    ag->ncorners = 0;
    ag->desiredSpeed = 0;
    dtVcopy(ag->npos, at);
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    dtVset(ag->disp, 0, 0, 0);
    ag->state = DT_CROWDAGENT_STATE_WALKING;
    a.simPosition_ = V(at);
    a.velocity_ = glm::vec3(0.f);
    // The corridor now starts elsewhere; plan again toward the same end.
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID || Pending(ag->targetState)) {
        float target[3];
        dtVcopy(target, ag->targetPos);
        FullPlan(a, ag->targetRef, target);
    }
    return true;
}

void NavSystem::FullPlan(NavMeshAgent& a, unsigned ref, const float* pos) {
    impl_->crowd->requestMoveTarget(a.crowdIndex_, ref, pos);
    ++stats_.fullPlans;
    a.lastFullPlan_ = Time::time;
    a.pathPending_ = true;
}

void NavSystem::ApplyDestination(NavMeshAgent& a, int& planBudget) {
    if (!a.destinationDirty_) return;
    dtCrowdAgent* ag = impl_->crowd->getEditableAgent(a.crowdIndex_);
    float dest[3];
    Put(dest, a.destination_);
    const float tol = std::max(0.02f, settings.retargetTolerance * Dist2D(dest, ag->npos));
    const unsigned char state = ag->targetState;

    // Fast path: slide the end of a complete path after a destination that moved a little.
    if (state == DT_CROWDAGENT_TARGET_VALID && !ag->partial && ag->corridor.getPathCount() > 0) {
        if (Dist2D(dest, ag->targetPos) <= tol) return;  // stays dirty: the tolerance shrinks as the agent nears
        if (ag->corridor.moveTargetPosition(dest, impl_->query, &impl_->filter)) {
            // Even a slide stopped short by a wall leaves the end nearer; the crowd must agree with the corridor.
            dtVcopy(ag->targetPos, ag->corridor.getTarget());
            ag->targetRef = ag->corridor.getLastPoly();
            if (Dist2D(ag->targetPos, dest) <= tol) {
                a.destinationDirty_ = false;
                ++stats_.slides;
                return;
            }
        }
    }
    // A search already under way toward nearly the same point finishes first.
    const bool idle = state == DT_CROWDAGENT_TARGET_NONE || state == DT_CROWDAGENT_TARGET_VELOCITY;
    if ((Pending(state) && Dist2D(dest, ag->targetPos) <= tol) ||
        (!idle && Time::time - a.lastFullPlan_ < settings.minReplanInterval) || planBudget <= 0) {
        ++stats_.deferred;  // stays dirty
        return;
    }

    float snapped[3];
    const dtPolyRef ref = impl_->Nearest(a.destination_, snapped);
    a.destinationDirty_ = false;
    if (!ref) {
        impl_->crowd->resetMoveTarget(a.crowdIndex_);
        a.hasPath_ = false;
        a.pathPending_ = false;
        return;
    }
    // An off-mesh destination whose nearest point is where the path already ends.
    if (state == DT_CROWDAGENT_TARGET_VALID && !ag->partial && Dist2D(snapped, ag->targetPos) <= tol) return;
    --planBudget;
    if (!settings.directPlans || !DirectPlan(a, ref, snapped)) FullPlan(a, ref, snapped);
}

// ---- the update

int NavSystem::FastGroups() const { return settings.updateInterval > 0 ? std::max(1, settings.updateGroups) : 1; }
int NavSystem::RelaxedGroups() const { return settings.relaxedInterval > 0 ? std::max(1, settings.relaxedGroups) : 0; }

void NavSystem::ResetGroups() {
    const int k = FastGroups(), kr = RelaxedGroups();
    groupsFor_ = k;
    intervalFor_ = settings.updateInterval;
    relaxedFor_ = kr;
    relaxedIntervalFor_ = settings.relaxedInterval;
    groups_.assign(static_cast<size_t>(k + kr), Group{});
    ReserveLists();
    // Evenly apart: with frames of interval / k, group 0 moves on the next frame, group 1 on the one after.
    for (int g = 0; g < k; ++g) {
        Group& group = groups_[static_cast<size_t>(g)];
        group.interval = settings.updateInterval;
        group.phase = settings.updateInterval * static_cast<float>(k - 1 - g) / static_cast<float>(k);
    }
    for (int g = 0; g < kr; ++g) {
        Group& group = groups_[static_cast<size_t>(k + g)];
        group.interval = settings.relaxedInterval;
        group.relaxed = true;
        group.phase = settings.relaxedInterval * static_cast<float>(kr - 1 - g) / static_cast<float>(kr);
    }
    for (NavMeshAgent* a : agents_) {
        a->group_ = GroupFor(*a);
        groups_[static_cast<size_t>(a->group_)].members.push_back(a);
    }
}

int NavSystem::ReachCell(const float* pos) const {
    const glm::vec2 lo = mesh_->input().groundMin;
    const int x = std::clamp(static_cast<int>((pos[0] - lo.x) / reachCell_), 0, reachW_ - 1);
    const int z = std::clamp(static_cast<int>((pos[2] - lo.y) / reachCell_), 0, reachH_ - 1);
    return z * reachW_ + x;
}

void NavSystem::MarkReach(int group) {
    // An agent meets others within its query range; cells that wide hold everything it can meet in
    // the 3 x 3 block around its own.
    reachCell_ = std::max(0.5f, maxRadius_ * (std::max(settings.avoidanceQueryRange, settings.collisionQueryRange) + 1.f));
    const glm::vec2 size = mesh_->input().groundMax - mesh_->input().groundMin;
    reachW_ = std::clamp(static_cast<int>(size.x / reachCell_) + 1, 1, 1024);
    reachH_ = std::clamp(static_cast<int>(size.y / reachCell_) + 1, 1, 1024);
    const size_t cells = static_cast<size_t>(reachW_) * static_cast<size_t>(reachH_);
    if (reach_.size() < cells) reach_.assign(cells, 0);
    if (++reachStamp_ == 0) {
        std::fill(reach_.begin(), reach_.end(), 0);
        reachStamp_ = 1;
    }
    dtCrowd& crowd = *impl_->crowd;
    for (const NavMeshAgent* a : groups_[static_cast<size_t>(group)].members) {
        if (a->crowdIndex_ < 0) continue;
        const int c = ReachCell(crowd.getAgent(a->crowdIndex_)->npos);
        const int cx = c % reachW_, cz = c / reachW_;
        for (int z = std::max(0, cz - 1); z <= std::min(reachH_ - 1, cz + 1); ++z)
            for (int x = std::max(0, cx - 1); x <= std::min(reachW_ - 1, cx + 1); ++x)
                reach_[static_cast<size_t>(z * reachW_ + x)] = reachStamp_;
    }
}

float NavSystem::sinceLastStep(const NavMeshAgent& a) const {
    const size_t g = static_cast<size_t>(a.group_);
    return g < groups_.size() ? groups_[g].elapsed : 0.f;
}

float NavSystem::intervalOf(const NavMeshAgent& a) const {
    const size_t g = static_cast<size_t>(a.group_);
    return g < groups_.size() ? groups_[g].interval : 0.f;
}

void NavSystem::OnUpdate() {
    if (Time::deltaTime <= 0) return;  // paused: nothing walks
    const int k = FastGroups(), kr = RelaxedGroups();
    if (k != groupsFor_ || settings.updateInterval != intervalFor_ || kr != relaxedFor_ ||
        settings.relaxedInterval != relaxedIntervalFor_)
        ResetGroups();
    for (Group& g : groups_) {
        g.phase += Time::deltaTime;
        g.elapsed += Time::deltaTime;
    }
    stats_ = {};  // summed over the groups this update moves
    // The full-plan budget is shared out over the groups of each kind, so the crowd starts as many
    // searches a second.
    const int budget = settings.maxFullPlansPerUpdate;
    const int total = k + kr;
    for (int g = 0; g < total; ++g) {
        Group& group = groups_[static_cast<size_t>(g)];
        // A small allowance: frames of 1/60 s must reach an interval of 3/60 s in three frames, not four.
        if (group.interval > 0 && group.phase + 1e-4f < group.interval) continue;
        const float dt = group.elapsed;
        group.phase = group.elapsed = 0;
        const int n = group.relaxed ? kr : k, i = group.relaxed ? g - k : g;
        StepGroup(total > 1 ? g : -1, dt, budget * (i + 1) / n - budget * i / n);
    }
    if (RunsOn()) DrawRunOn(Time::deltaTime);
}

bool NavSystem::RunsOn() const {
    return settings.runOnBetweenMoves && impl_->crowd && (intervalFor_ > 0 || relaxedFor_ > 0);
}

void NavSystem::DrawRunOn(float frameDt) {
    for (NavMeshAgent* a : agents_)
        if (a->crowdIndex_ >= 0 && a->updatePosition && !a->destroyed()) RunOn(*a, frameDt);
}

// Where the crowd will have the agent by now if nothing changes: on along its velocity, then along its
// corners, never past the end of its path or where braking halts it.
glm::vec3 NavSystem::RunOnPoint(const NavMeshAgent& a) const {
    const dtCrowdAgent* ag = impl_->crowd->getAgent(a.crowdIndex_);
    glm::vec3 at = V(ag->npos);
    if (ag->state != DT_CROWDAGENT_STATE_WALKING) return at;
    const Group& its = groups_[static_cast<size_t>(a.group_)];
    const float t = std::min(its.elapsed, its.interval);
    const float v = Dist2D(ag->vel[0], ag->vel[2]);
    float len = v * t;
    if (a.hasPath_ && a.pathEndKnown_) len = std::min(len, a.remaining_);
    if ((a.holding_ || a.isStopped_ || !a.hasPath_) && a.acceleration > 0) {
        const float tStop = v / a.acceleration;
        len = std::min(len, t < tStop ? v * t - 0.5f * a.acceleration * t * t : v * tStop * 0.5f);
    }
    if (len <= 0 || v < 1e-5f) return at;
    const int n = a.hasPath_ ? ag->ncorners : 0;
    const float first = n > 0 ? Dist2D(ag->npos, &ag->cornerVerts[0]) : 1e30f;
    if (len <= first) {
        at.x += ag->vel[0] * (len / v);
        at.z += ag->vel[2] * (len / v);
        return at;
    }
    // Round the corner: on along the legs that follow it.
    len -= first;
    at = V(&ag->cornerVerts[0]);
    for (int i = 1; i < n && len > 0; ++i) {
        const glm::vec3 c = V(&ag->cornerVerts[i * 3]);
        const float leg = Dist2D(at, c);
        if (leg <= len) {
            len -= leg;
            at = c;
            continue;
        }
        at += (c - at) * (len / leg);
        break;
    }
    return at;
}

void NavSystem::RunOn(NavMeshAgent& a, float frameDt) {
    // Moved by someone else since the crowd drew it: the group's next move follows it there.
    if (a.wroteTransform_ && glm::distance(a.transform().position(), a.lastWritten_) > 1e-4f) return;
    const glm::vec3 want = RunOnPoint(a) + glm::vec3(0, a.baseOffset, 0);
    // The drawn position eases onto it at up to half as fast again as the agent walks, so neither a
    // group's move nor a guess the crowd did not follow is seen as a jump; a hop (a warp, a new place
    // on the mesh) is taken at once.
    const glm::vec3 from = a.transform().position();
    const float d = glm::distance(from, want);
    const float step = 1.5f * std::max(a.speed, Dist2D(a.velocity_.x, a.velocity_.z)) * frameDt;
    const glm::vec3 to = !a.wroteTransform_ || d <= step || d > kRunOnHop ? want : from + (want - from) * (step / d);
    if (to != from || !a.wroteTransform_) {
        a.transform().SetPosition(to);
        a.lastWritten_ = a.transform().position();
        a.wroteTransform_ = true;
    }
    const dtCrowdAgent* ag = impl_->crowd->getAgent(a.crowdIndex_);
    if (a.updateRotation && ag->vel[0] * ag->vel[0] + ag->vel[2] * ag->vel[2] > 1e-4f) {
        // Once turned to face the walk, it stays so until the velocity changes.
        const glm::quat& face = Facing(a, ag->vel[0], ag->vel[2]);
        const glm::quat now = a.transform().rotation();
        if (now != face) a.transform().SetRotation(Quat::RotateTowards(now, face, a.angularSpeed * frameDt));
    }
}

void NavSystem::Step(float dt) {
    for (Group& g : groups_) g.phase = g.elapsed = 0;
    stats_ = {};
    StepGroup(-1, dt, settings.maxFullPlansPerUpdate);
    if (RunsOn()) DrawRunOn(dt);
}

// group -1: every agent.
void NavSystem::StepGroup(int group, float dt, int budget) {
    if (!impl_->crowd || dt <= 0) return;
    ++groups_[group < 0 ? 0 : static_cast<size_t>(group)].steps;
    // Joining may grow the crowd, which makes it anew: before anything else is set on it.
    for (NavMeshAgent* a : agents_) {
        if (a->destroyed()) LeaveCrowd(*a);  // its OnDisable comes at the end of the frame
        else if (a->crowdIndex_ < 0 && (group < 0 || a->group_ == group) &&
                 Time::time - a->lastPlaceAttempt_ >= kRejoinInterval)
            JoinCrowd(*a);
    }
    if (!impl_->crowd) return;
    dtCrowd& crowd = *impl_->crowd;
    standing_.clear();
    outOfReach_.clear();
    if (group >= 0) MarkReach(group);
    shared_.clear();
    sharedPolys_.clear();
    // Another group's agent: an obstacle where it has got to by now, left as it is by this update; out of
    // every moving agent's reach, not in the update at all. (The crowd's agents lie in one array.)
    dtCrowdAgent* const first = crowd.getEditableAgent(0);
    if (group >= 0) {
        ahead_.resize(groups_.size());
        for (size_t g = 0; g < groups_.size(); ++g) ahead_[g] = std::min(groups_[g].elapsed, groups_[g].interval);
    }
    for (size_t i = 0; group >= 0 && i < agents_.size(); ++i) {
        const NavMeshAgent& a = *agents_[i];
        if (a.group_ == group || a.crowdIndex_ < 0 || a.destroyed()) continue;
        dtCrowdAgent* ag = first + a.crowdIndex_;
        if (ag->state != DT_CROWDAGENT_STATE_WALKING) continue;
        float at[3];
        dtVmad(at, ag->npos, ag->vel, ahead_[static_cast<size_t>(a.group_)]);
        // (One waiting for a path stays in, to collect it before the path queue lets it go.)
        if (reach_[static_cast<size_t>(ReachCell(at))] != reachStamp_ &&
            ag->targetState != DT_CROWDAGENT_TARGET_WAITING_FOR_PATH) {
            ag->active = false;
            outOfReach_.push_back(a.crowdIndex_);
            continue;
        }
        Standing& st = standing_.emplace_back();
        st.index = a.crowdIndex_;
        dtVcopy(st.pos, ag->npos);
        dtVcopy(ag->npos, at);
        ag->state = DT_CROWDAGENT_STATE_INVALID;  // the crowd moves and plans only walking agents
    }
    // The moving agents in registration order (their searches share the budget and one another's paths).
    const std::vector<NavMeshAgent*>& moving = group < 0 ? agents_ : groups_[static_cast<size_t>(group)].members;
    for (size_t i = 0; i < moving.size(); ++i) {
        NavMeshAgent& a = *moving[i];
        if (a.destroyed() || a.crowdIndex_ < 0) continue;
        SyncParams(a, a.listIndex_);
        FollowMovedTransform(a);
        ApplyDestination(a, budget);
    }
    crowd.update(dt, nullptr);
    stats_.obstacles += static_cast<int>(standing_.size());
    stats_.outOfReach += static_cast<int>(outOfReach_.size());
    for (const Standing& st : standing_) {
        dtCrowdAgent* ag = first + st.index;
        ag->state = DT_CROWDAGENT_STATE_WALKING;
        dtVcopy(ag->npos, st.pos);
    }
    for (int index : outOfReach_) first[index].active = true;
    for (size_t i = 0; i < moving.size(); ++i) {
        NavMeshAgent* a = moving[i];
        if (a->crowdIndex_ < 0) continue;
        ReadBack(*a, dt);
        ++stats_.agents;
        stats_.holding += a->holding_;
        stats_.cornerPolys += crowd.getAgent(a->crowdIndex_)->corridor.getPathCount();
    }
}

void NavSystem::ReadBack(NavMeshAgent& a, float dt) {
    const dtCrowdAgent* ag = impl_->crowd->getAgent(a.crowdIndex_);
    const float moved = Dist2D(a.simPosition_, V(ag->npos));  // collisions push positions, not velocities
    const bool leashed = !a.updatePosition && KeepLeashed(a);  // held back by game code, not by others
    a.simPosition_ = V(ag->npos);
    a.velocity_ = V(ag->vel);
    a.pathPending_ = Pending(ag->targetState);
    a.hasPath_ = ag->targetState == DT_CROWDAGENT_TARGET_VALID;
    a.hasCorner_ = a.hasPath_ && ag->ncorners > 0;
    if (a.hasCorner_) a.steeringCorner_ = V(ag->cornerVerts);

    // Remaining distance along the corners, then straight on to the end if it lies beyond them.
    float remaining = 0;
    a.pathEndKnown_ = false;
    if (a.hasPath_) {
        glm::vec3 from = a.simPosition_;
        for (int i = 0; i < ag->ncorners; ++i) {
            glm::vec3 c = V(&ag->cornerVerts[i * 3]);
            remaining += Dist2D(from, c);
            from = c;
        }
        a.pathEndKnown_ = ag->ncorners == 0 || (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END);
        if (!a.pathEndKnown_) remaining += Dist2D(from, V(ag->targetPos));
    }
    a.remaining_ = remaining;

    // Brake so as to halt at stoppingDistance; walk again once the end has moved clearly beyond it.
    if (a.stoppingDistance > 0 && a.hasPath_ && a.pathEndKnown_) {
        const float v2 = glm::dot(a.velocity_, a.velocity_);
        const float braking = a.acceleration > 0 ? v2 / (2.f * a.acceleration) : 0.f;
        const float resume = a.stoppingDistance + std::max(0.05f, 0.1f * a.stoppingDistance);
        if (!a.holding_ && remaining <= a.stoppingDistance + braking) a.holding_ = true;
        else if (a.holding_ && remaining > resume) a.holding_ = false;
    } else {
        a.holding_ = false;
    }

    // Held up by others on the way: separation alone deadlocks two agents meeting head-on, so both step
    // to their right (and a Medium agent starts avoiding for a while).
    const float tried = Dist2D(a.velocity_.x, a.velocity_.z) * dt;
    if (a.obstacleAvoidanceType >= ObstacleAvoidanceType::Low && a.hasCorner_ && ag->nneis > 0 && !leashed &&
        !a.holding_ && !a.isStopped_ && remaining > settings.blockedMinRemaining && tried > 0.2f * a.speed * dt &&
        moved < settings.blockedSpeed * tried) {
        a.avoidUntil_ = Time::time + settings.avoidanceHold;
        const float dx = a.steeringCorner_.x - a.simPosition_.x, dz = a.steeringCorner_.z - a.simPosition_.z;
        const float len = Dist2D(dx, dz);
        if (settings.sidestep > 0 && len > 1e-3f) {
            dtCrowdAgent* e = impl_->crowd->getEditableAgent(a.crowdIndex_);
            const float k = settings.sidestep * a.speed / len;
            e->vel[0] += dz * k;
            e->vel[2] -= dx * k;
            const float v = Dist2D(e->vel[0], e->vel[2]);
            if (v > a.speed) dtVscale(e->vel, e->vel, a.speed / v);
        }
    }

    if (a.updatePosition && RunsOn()) return;  // drawn by the run-on, after every group's move
    if (a.updatePosition) {
        a.transform().SetPosition(a.simPosition_ + glm::vec3(0, a.baseOffset, 0));
        a.lastWritten_ = a.transform().position();
        a.wroteTransform_ = true;
    }
    if (a.updateRotation) {
        if (a.velocity_.x * a.velocity_.x + a.velocity_.z * a.velocity_.z > 1e-4f) {
            const glm::quat want = glm::angleAxis(std::atan2(a.velocity_.x, a.velocity_.z), glm::vec3(0, 1, 0));
            a.transform().SetRotation(Quat::RotateTowards(a.transform().rotation(), want, a.angularSpeed * dt));
        }
    }
}

const glm::quat& NavSystem::Facing(NavMeshAgent& a, float vx, float vz) const {
    if (!a.faceKnown_ || a.faceVx_ != vx || a.faceVz_ != vz) {
        a.face_ = glm::angleAxis(std::atan2(vx, vz), glm::vec3(0, 1, 0));
        a.faceVx_ = vx;
        a.faceVz_ = vz;
        a.faceKnown_ = true;
    }
    return a.face_;
}

// ---- calls from agents and game code

bool NavSystem::Warp(NavMeshAgent& a, const glm::vec3& groundPos) {
    if (a.crowdIndex_ < 0 || !impl_->crowd) {
        a.transform().SetPosition(groundPos + glm::vec3(0, a.baseOffset, 0));
        return false;
    }
    if (!Replace(a, groundPos)) return false;
    a.transform().SetPosition(a.simPosition_ + glm::vec3(0, a.baseOffset, 0));
    a.lastWritten_ = a.transform().position();
    a.wroteTransform_ = true;
    return true;
}

void NavSystem::ResetPath(NavMeshAgent& a) {
    if (a.crowdIndex_ >= 0 && impl_->crowd) impl_->crowd->resetMoveTarget(a.crowdIndex_);
    a.ClearPathState();
}

bool NavSystem::SamplePosition(const glm::vec3& p, float maxDistance, glm::vec3* hit) const {
    if (!impl_->query) return false;
    float c[3], ext[3] = {maxDistance, maxDistance, maxDistance}, out[3];
    Put(c, p);
    dtPolyRef ref = 0;
    if (dtStatusFailed(impl_->query->findNearestPoly(c, ext, &impl_->filter, &ref, out)) || !ref) return false;
    if (glm::distance(V(out), p) > maxDistance) return false;
    if (hit) *hit = V(out);
    return true;
}
