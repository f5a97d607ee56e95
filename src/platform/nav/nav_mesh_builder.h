#pragma once
// Navmesh bake: flat walkable ground with box obstacles carved out, built tile by tile with Recast.
// Build() is pure and thread-safe (no engine calls), so a scene's prepare step can run it on its worker.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

class dtNavMesh;

struct NavObstacleBox {
    glm::vec3 center{0.f};
    glm::vec3 halfExtents{0.5f};
    float yawDegrees = 0;  // rotation about +Y, engine convention
};

struct NavBuildInput {
    // The walkable ground: a flat rectangle at height groundY.
    glm::vec2 groundMin{-10.f, -10.f};  // (x, z)
    glm::vec2 groundMax{10.f, 10.f};
    float groundY = 0;
    std::vector<NavObstacleBox> obstacles;

    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;
    float cellSize = 0.25f;   // horizontal voxel size; radius / 2 or finer keeps narrow gaps open
    float cellHeight = 0;     // 0: cellSize / 2
    float tileSize = 32.f;    // world units per tile side
    int threads = 0;          // tile builders; 0: one per hardware thread, at most 4
};

// A baked navmesh; immutable once built, shared between the baking thread and the navigation system.
class NavMeshData {
public:
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    dtNavMesh* navMesh() const { return mesh_; }
    const NavBuildInput& input() const { return input_; }
    int tileCount() const { return tileCount_; }
    int polyCount() const { return polyCount_; }
    glm::vec3 boundsMin() const { return bmin_; }
    glm::vec3 boundsMax() const { return bmax_; }

private:
    friend class NavMeshBuilder;
    NavMeshData() = default;
    dtNavMesh* mesh_ = nullptr;  // owned; freed with dtFreeNavMesh
    NavBuildInput input_;
    int tileCount_ = 0;
    int polyCount_ = 0;
    glm::vec3 bmin_{0.f}, bmax_{0.f};
};

class NavMeshBuilder {
public:
    // Returns the mesh, or nullptr with a reason in *error. Progress (if given) rises from 0 to 1.
    static std::shared_ptr<NavMeshData> Build(const NavBuildInput& input, std::atomic<float>* progress = nullptr,
                                              std::string* error = nullptr);
};
