#pragma once
// Small navigation scenes: a baked square map, agents on it, and helpers to read where they stand.
#include <cmath>
#include <string>
#include <vector>

#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_builder.h"
#include "platform/nav/nav_system.h"
#include "support/test_world.h"

inline NavBuildInput SquareMap(float half, std::vector<NavObstacleBox> boxes = {}, float radius = 0.4f) {
    NavBuildInput in;
    in.groundMin = {-half, -half};
    in.groundMax = {half, half};
    in.agentRadius = radius;
    in.cellSize = 0.2f;
    in.obstacles = std::move(boxes);
    return in;
}

inline std::shared_ptr<NavMeshData> Bake(const NavBuildInput& in) {
    std::string error;
    auto mesh = NavMeshBuilder::Build(in, nullptr, &error);
    EXPECT_TRUE(mesh) << error;
    return mesh;
}

inline NavMeshAgent& SpawnAgent(const glm::vec3& at, float radius = 0.4f, const std::string& name = "agent") {
    auto& go = Engine::Get().CreateObject(name);
    go.transform().SetPosition(at);
    auto& a = go.AddComponent<NavMeshAgent>();
    a.radius = radius;
    Engine::Get().FlushAwake();
    return a;
}

inline float Flat(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// True when p lies inside the box's footprint grown by margin (any yaw).
inline bool InsideFootprint(const NavObstacleBox& b, const glm::vec3& p, float margin) {
    glm::quat q = glm::angleAxis(glm::radians(b.yawDegrees), glm::vec3(0, 1, 0));
    glm::vec3 l = glm::inverse(q) * (p - b.center);
    return std::abs(l.x) < b.halfExtents.x + margin && std::abs(l.z) < b.halfExtents.z + margin;
}

// Runs frames until pred holds or seconds of game time pass; returns whether it held.
template <class F>
bool RunUntil(TestWorld& world, double seconds, F&& pred) {
    int frames = static_cast<int>(std::ceil(seconds / world.frame));
    for (int i = 0; i < frames; ++i) {
        if (pred()) return true;
        world.Step();
    }
    return pred();
}
