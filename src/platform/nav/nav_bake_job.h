#pragma once
// A navmesh bake handed from a scene's worker-thread prepare step to its builder on the main thread:
//   auto bake = std::make_shared<NavBakeJob>();
//   def.prepare = [bake](std::atomic<float>& p) { bake->Run(MapInput(), p); };
//   def.build = [bake] { bake->Install(); /* then the scene's objects */ };
#include <atomic>
#include <memory>
#include <string>

#include "platform/nav/nav_mesh_builder.h"

class NavBakeJob {
public:
    // Worker thread: bakes and keeps the result (or the reason it failed) for Install.
    void Run(const NavBuildInput& input, std::atomic<float>& progress);
    // Main thread: installs the baked mesh in the navigation system; a failed bake is logged and leaves
    // the scene without a navmesh. Returns whether a mesh was installed.
    bool Install();

    const std::string& error() const { return error_; }

private:
    std::shared_ptr<NavMeshData> mesh_;
    std::string error_;
};
