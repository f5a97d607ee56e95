#pragma once
// An axis-aligned box in world space, as colliders and the map report it.
#include <glm/glm.hpp>

struct Bounds {
    glm::vec3 center{0.f};
    glm::vec3 extents{0.f};  // half the size on each axis

    static Bounds FromCenterSize(const glm::vec3& c, const glm::vec3& size) { return {c, size * 0.5f}; }
    static Bounds FromMinMax(const glm::vec3& lo, const glm::vec3& hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }

    glm::vec3 size() const { return extents * 2.f; }
    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    // Points on the faces count as inside.
    bool Contains(const glm::vec3& p) const {
        glm::vec3 d = glm::abs(p - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
    bool Intersects(const Bounds& o) const {
        glm::vec3 d = glm::abs(o.center - center);
        glm::vec3 e = extents + o.extents;
        return d.x <= e.x && d.y <= e.y && d.z <= e.z;
    }
    void Encapsulate(const glm::vec3& p) { *this = FromMinMax(glm::min(min(), p), glm::max(max(), p)); }
    glm::vec3 ClosestPoint(const glm::vec3& p) const { return glm::clamp(p, min(), max()); }
};
