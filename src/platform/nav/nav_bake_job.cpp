/*
 * Bakes a navmesh in Run for Install to hand to the navigation system; no lock guards mesh_ and
 * error_, so Run must have finished before Install starts.
 */
#include "platform/nav/nav_bake_job.h"

#include "platform/core/log.h"
#include "platform/nav/nav_system.h"

void NavBakeJob::Run(const NavBuildInput& input, std::atomic<float>& progress) {
    error_.clear();
    mesh_ = NavMeshBuilder::Build(input, &progress, &error_);
}

bool NavBakeJob::Install() {
    if (!mesh_) {
        Log::Error("{}", error_.empty() ? std::string("navmesh bake did not run before the scene was built") : error_);
        NavSystem::Get().ClearNavMesh();
        return false;
    }
    NavSystem::Get().SetNavMesh(std::move(mesh_));
    mesh_.reset();
    return true;
}
