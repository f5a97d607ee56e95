#include "platform/physics/shape.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

namespace {

glm::vec3 ClosestOnSegment(const glm::vec3& a, const glm::vec3& b, const glm::vec3& p) {
    glm::vec3 d = b - a;
    float len2 = glm::dot(d, d);
    if (len2 <= 0.f) return a;
    return a + d * std::clamp(glm::dot(p - a, d) / len2, 0.f, 1.f);
}

float BoxDistance2(const WorldShape& box, const glm::vec3& p) {
    glm::vec3 local = glm::inverse(box.rotation) * (p - box.center);
    glm::vec3 q = glm::clamp(local, -box.halfExtents, box.halfExtents);
    glm::vec3 d = local - q;
    return glm::dot(d, d);
}

// Boxes and capsules: GJK on the exact cores (margin-free boxes, capsule segments) plus the radii.
bool GjkOverlap(const WorldShape& a, const WorldShape& b) {
    std::optional<btBoxShape> boxA, boxB;
    std::optional<btCapsuleShape> capA, capB;
    auto make = [](const WorldShape& s, std::optional<btBoxShape>& box, std::optional<btCapsuleShape>& cap,
                   float& margin) -> const btConvexShape* {
        if (s.type == ColliderType::Box) {
            box.emplace(btVector3(s.halfExtents.x, s.halfExtents.y, s.halfExtents.z));
            box->setMargin(0.f);
            margin = 0.f;
            return &*box;
        }
        cap.emplace(s.radius, 2.f * s.halfSegment);
        margin = s.radius;
        return &*cap;
    };
    float ma = 0.f, mb = 0.f;
    const btConvexShape* sa = make(a, boxA, capA, ma);
    const btConvexShape* sb = make(b, boxB, capB, mb);
    btTransform ta(btQuaternion(a.rotation.x, a.rotation.y, a.rotation.z, a.rotation.w),
                   btVector3(a.center.x, a.center.y, a.center.z));
    btTransform tb(btQuaternion(b.rotation.x, b.rotation.y, b.rotation.z, b.rotation.w),
                   btVector3(b.center.x, b.center.y, b.center.z));
    btGjkEpaSolver2::sResults res;
    btVector3 guess = tb.getOrigin() - ta.getOrigin();
    if (guess.length2() < 1e-12f) guess = btVector3(1, 0, 0);
    if (!btGjkEpaSolver2::Distance(sa, ta, sb, tb, guess, res)) return true;  // the cores intersect
    return res.distance <= ma + mb;
}

}  // namespace

Bounds ShapeBounds(const WorldShape& s) {
    switch (s.type) {
        case ColliderType::Sphere:
            return {s.center, glm::vec3(s.radius)};
        case ColliderType::Capsule: {
            glm::vec3 axis = s.rotation * glm::vec3(0.f, s.halfSegment, 0.f);
            return {s.center, glm::abs(axis) + glm::vec3(s.radius)};
        }
        case ColliderType::Box: {
            glm::mat3 r = glm::mat3_cast(s.rotation);
            glm::vec3 e = glm::abs(r[0]) * s.halfExtents.x + glm::abs(r[1]) * s.halfExtents.y +
                          glm::abs(r[2]) * s.halfExtents.z;
            return {s.center, e};
        }
    }
    return {s.center, glm::vec3(0.f)};
}

bool ShapesOverlap(const WorldShape& a0, const WorldShape& b0) {
    const WorldShape* a = &a0;
    const WorldShape* b = &b0;
    if (a->type > b->type) std::swap(a, b);  // sphere < capsule < box
    if (a->type == ColliderType::Sphere) {
        float r = a->radius;
        switch (b->type) {
            case ColliderType::Sphere: {
                glm::vec3 d = b->center - a->center;
                return glm::dot(d, d) <= (r + b->radius) * (r + b->radius);
            }
            case ColliderType::Capsule: {
                glm::vec3 d = ClosestOnSegment(b->segmentA(), b->segmentB(), a->center) - a->center;
                return glm::dot(d, d) <= (r + b->radius) * (r + b->radius);
            }
            case ColliderType::Box:
                return BoxDistance2(*b, a->center) <= r * r;
        }
    }
    return GjkOverlap(*a, *b);
}

namespace {

bool RaySphere(const glm::vec3& c, float r, const glm::vec3& o, const glm::vec3& d, float& t) {
    glm::vec3 m = o - c;
    float b = glm::dot(m, d);
    float cc = glm::dot(m, m) - r * r;
    if (cc <= 0.f) { t = 0.f; return true; }
    if (b > 0.f) return false;
    float disc = b * b - cc;
    if (disc < 0.f) return false;
    t = -b - std::sqrt(disc);
    return true;
}

}  // namespace

bool RayHitsShape(const WorldShape& s, const glm::vec3& origin, const glm::vec3& dir, float maxDistance, float& t,
                  glm::vec3& normal) {
    switch (s.type) {
        case ColliderType::Sphere: {
            if (!RaySphere(s.center, s.radius, origin, dir, t) || t > maxDistance) return false;
            glm::vec3 n = origin + dir * t - s.center;
            normal = glm::dot(n, n) > 0.f ? glm::normalize(n) : -dir;
            return true;
        }
        case ColliderType::Box: {
            glm::quat inv = glm::inverse(s.rotation);
            glm::vec3 o = inv * (origin - s.center);
            glm::vec3 d = inv * dir;
            float tmin = 0.f, tmax = maxDistance;
            int axis = -1;
            float sign = 0.f;
            for (int i = 0; i < 3; ++i) {
                if (std::abs(d[i]) < 1e-12f) {
                    if (o[i] < -s.halfExtents[i] || o[i] > s.halfExtents[i]) return false;
                    continue;
                }
                float t1 = (-s.halfExtents[i] - o[i]) / d[i];
                float t2 = (s.halfExtents[i] - o[i]) / d[i];
                float sg = -1.f;
                if (t1 > t2) { std::swap(t1, t2); sg = 1.f; }
                if (t1 > tmin) { tmin = t1; axis = i; sign = sg; }
                tmax = std::min(tmax, t2);
                if (tmin > tmax) return false;
            }
            t = tmin;
            glm::vec3 n(0.f);
            if (axis >= 0) n[axis] = sign;
            else n = -d;
            normal = s.rotation * n;
            return true;
        }
        case ColliderType::Capsule: {
            // Nearest of the two caps and the side of the cylinder between them.
            glm::vec3 a = s.segmentA(), b = s.segmentB();
            bool hit = false;
            float best = maxDistance;
            glm::vec3 bestN(0.f);
            float tc;
            for (const glm::vec3& cap : {a, b}) {
                if (RaySphere(cap, s.radius, origin, dir, tc) && tc <= best) {
                    glm::vec3 p = origin + dir * tc;
                    glm::vec3 q = ClosestOnSegment(a, b, p);
                    // A cap hit counts only on the outer half; the inner half lies inside the cylinder.
                    if (glm::distance(q, cap) < 1e-4f || s.halfSegment <= 0.f || tc == 0.f) {
                        best = tc;
                        bestN = glm::dot(p - cap, p - cap) > 0.f ? glm::normalize(p - cap) : -dir;
                        hit = true;
                    }
                }
            }
            glm::vec3 axis = b - a;
            float len = glm::length(axis);
            if (len > 0.f) {
                glm::vec3 u = axis / len;
                glm::vec3 m = origin - a;
                glm::vec3 dp = dir - u * glm::dot(dir, u);
                glm::vec3 mp = m - u * glm::dot(m, u);
                float qa = glm::dot(dp, dp), qb = glm::dot(mp, dp), qc = glm::dot(mp, mp) - s.radius * s.radius;
                if (qa > 1e-12f) {
                    float disc = qb * qb - qa * qc;
                    if (disc >= 0.f) {
                        float tcyl = qc <= 0.f ? 0.f : (-qb - std::sqrt(disc)) / qa;
                        float h = glm::dot(m + dir * tcyl, u);
                        if (tcyl >= 0.f && tcyl <= best && h >= 0.f && h <= len) {
                            glm::vec3 p = origin + dir * tcyl;
                            glm::vec3 n = p - (a + u * h);
                            best = tcyl;
                            bestN = glm::dot(n, n) > 0.f ? glm::normalize(n) : -dir;
                            hit = true;
                        }
                    }
                }
            }
            if (!hit) return false;
            t = best;
            normal = bestN;
            return true;
        }
    }
    return false;
}
