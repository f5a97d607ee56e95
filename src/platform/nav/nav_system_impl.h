#pragma once
// The navigation system's Detour objects, shared by the files that make up NavSystem.
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <glm/glm.hpp>

#include "platform/nav/nav_system.h"

// How far off the navmesh a transform or a destination may be and still be snapped onto it.
inline constexpr float kSnapExtents[3] = {2.5f, 3.f, 2.5f};

struct NavSystem::Impl {
    dtCrowd* crowd = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;

    ~Impl() { Free(); }
    void Free() {
        if (crowd) dtFreeCrowd(crowd);
        if (query) dtFreeNavMeshQuery(query);
        crowd = nullptr;
        query = nullptr;
    }
    dtPolyRef Nearest(const glm::vec3& p, float* out) const {
        float c[3];
        c[0] = p.x;
        c[1] = p.y;
        c[2] = p.z;
        dtPolyRef ref = 0;
        if (!query || dtStatusFailed(query->findNearestPoly(c, kSnapExtents, &filter, &ref, out))) return 0;
        return ref;
    }
};

