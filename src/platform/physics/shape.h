#pragma once
// Collider shapes placed in the world, and the exact tests the contact pass and the queries use.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/bounds.h"

enum class ColliderType : unsigned char { Sphere, Capsule, Box };

// A collider's shape scaled by its transform, relative to that transform.
struct LocalShape {
    ColliderType type = ColliderType::Sphere;
    glm::vec3 center{0.f};       // offset from the transform, already scaled
    glm::vec3 halfExtents{0.f};  // box
    float radius = 0.f;          // sphere and capsule
    float halfSegment = 0.f;     // capsule: half the distance between its cap centres, along local Y
    bool operator==(const LocalShape&) const = default;
};

// A shape at a world pose.
struct WorldShape {
    ColliderType type = ColliderType::Sphere;
    glm::vec3 center{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 halfExtents{0.f};
    float radius = 0.f;
    float halfSegment = 0.f;

    static WorldShape Place(const LocalShape& s, const glm::vec3& position, const glm::quat& rotation) {
        return {s.type, position + rotation * s.center, rotation, s.halfExtents, s.radius, s.halfSegment};
    }
    static WorldShape Sphere(const glm::vec3& c, float r) { return {ColliderType::Sphere, c, {1.f, 0.f, 0.f, 0.f}, {}, r, 0.f}; }
    // Capsule cap centres.
    glm::vec3 segmentA() const { return center - rotation * glm::vec3(0.f, halfSegment, 0.f); }
    glm::vec3 segmentB() const { return center + rotation * glm::vec3(0.f, halfSegment, 0.f); }
};

Bounds ShapeBounds(const WorldShape& s);
// True when the shapes touch or overlap (distance <= 0).
bool ShapesOverlap(const WorldShape& a, const WorldShape& b);
// First hit of the ray origin + t*dir (dir unit length), 0 <= t <= maxDistance; a ray starting inside hits at 0.
bool RayHitsShape(const WorldShape& s, const glm::vec3& origin, const glm::vec3& dir, float maxDistance, float& t,
                  glm::vec3& normal);
