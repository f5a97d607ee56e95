// Direct path searches for crowds whose agents share destinations: searched at once rather than queued, and
// one search per start and end polygon in an update.
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_system.h"
#include "platform/nav/nav_system_impl.h"

namespace {
constexpr int kMaxPathPolys = 256;  // as Detour's own path queue
}

bool NavSystem::DirectPlan(NavMeshAgent& a, unsigned ref, const float* pos) {
    dtCrowd* crowd = impl_->crowd;
    dtNavMeshQuery* query = impl_->query;
    const dtQueryFilter* filter = &impl_->filter;
    dtCrowdAgent* ag = crowd->getEditableAgent(a.crowdIndex_);
    const dtPolyRef start = ag->corridor.getFirstPoly();
    if (!start || !query) return false;

    // Agents of one start and end polygon walk the same polygons; each keeps its own end point.
    const SharedPath* found = nullptr;
    for (const SharedPath& sp : shared_)
        if (sp.start == start && sp.end == ref) {
            found = &sp;
            break;
        }
    if (found) {
        ++stats_.sharedPlans;
    } else {
        dtPolyRef path[kMaxPathPolys];
        int n = 0;
        const dtStatus st = query->findPath(start, ref, ag->npos, pos, filter, path, &n, kMaxPathPolys);
        if (dtStatusFailed(st) || n <= 0) return false;
        SharedPath sp{start, ref, static_cast<int>(sharedPolys_.size()), n, path[n - 1] != ref};
        sharedPolys_.insert(sharedPolys_.end(), path, path + n);
        shared_.push_back(sp);
        found = &shared_.back();
        ++stats_.fullPlans;
    }
    const dtPolyRef* polys = reinterpret_cast<const dtPolyRef*>(sharedPolys_.data() + found->offset);
    float target[3];
    dtVcopy(target, pos);
    // A search cut short ends at the point of its last polygon nearest the destination, as the queue's do.
    if (found->partial) query->closestPointOnPoly(polys[found->count - 1], pos, target, nullptr);
    ag->corridor.setCorridor(target, polys, found->count);
    ag->boundary.reset();
    ag->partial = found->partial;
    ag->targetRef = polys[found->count - 1];
    dtVcopy(ag->targetPos, target);
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    ag->targetReplan = false;
    ag->targetReplanTime = 0;
    a.lastFullPlan_ = Time::time;
    a.pathPending_ = false;
    a.hasPath_ = true;
    return true;
}

bool NavSystem::PathPartial(const NavMeshAgent& a) const {
    if (a.crowdIndex_ < 0 || !impl_->crowd || !a.hasPath_) return false;
    return impl_->crowd->getAgent(a.crowdIndex_)->partial;
}

glm::vec3 NavSystem::PathEnd(const NavMeshAgent& a) const {
    if (a.crowdIndex_ < 0 || !impl_->crowd) return a.destination();
    const float* p = impl_->crowd->getAgent(a.crowdIndex_)->targetPos;
    return {p[0], p[1] + a.baseOffset, p[2]};
}

bool NavMeshAgent::pathPartial() const { return system_ && system_->PathPartial(*this); }
glm::vec3 NavMeshAgent::pathEnd() const { return system_ ? system_->PathEnd(*this) : destination_; }
