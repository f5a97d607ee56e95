/*
 * Answers sphere overlaps and raycasts from the shapes and bounds PlaceCollider last stored, not
 * from Bullet. The overlap takes candidates from the contact grid, while the ray scans the visited
 * colliders and keeps the nearest hit. Both skip colliders that are off, destroyed, outside the
 * layer mask or unwanted triggers, then test the exact shape. Before gives their results a fixed
 * order.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/contact_grid.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/rigidbody.h"

using namespace physics_detail;

// serial_ only decides between colliders of one object, in the order they registered.
bool PhysicsWorld::Before(const Collider& a, const Collider& b) {
    if (a.objectId_ != b.objectId_) return a.objectId_ < b.objectId_;
    return a.serial_ < b.serial_;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, uint32_t layerMask,
                                                   bool includeTriggers) {
    std::vector<Collider*> out;
    OverlapSphere(center, radius, out, layerMask, includeTriggers);
    return out;
}

int PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out,
                                uint32_t layerMask, bool includeTriggers) {
    out.clear();
    glm::vec3 r(std::max(radius, 0.f));
    contacts_->Query(center - r, center + r, [&](Collider* c) { out.push_back(c); });
    WorldShape probe = WorldShape::Sphere(center, std::max(radius, 0.f));
    std::erase_if(out, [&](const Collider* c) {
        return !c->live_ || c->destroyed() || !((layerMask >> c->layer_) & 1u) || (c->trigger_ && !includeTriggers) ||
               !ShapesOverlap(probe, c->ws_);
    });
    std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) { return Before(*a, *b); });
    return static_cast<int>(out.size());
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask, bool includeTriggers) {
    float len = glm::length(direction);
    // Written as negations so that NaN is refused too; hit stays untouched whenever the call
    // returns false.
    if (!(len > 0.f) || !(maxDistance >= 0.f)) return false;
    glm::vec3 dir = direction / len;
    float best = std::min(maxDistance, 1e7f);
    bool found = false;
    // The ground counts as layer 0 and is hit only from on or above it. From y = 5 over a ground
    // at 0 with dir.y = -0.5, t = (0 - 5) / -0.5 = 10.
    if (ground_ && (layerMask & 1u) && dir.y < 0.f && origin.y >= groundHeight_) {
        float t = (groundHeight_ - origin.y) / dir.y;
        if (t <= best) {
            best = t;
            found = true;
            hit = {origin + dir * t, glm::vec3(0.f, 1.f, 0.f), t, nullptr};
        }
    }
    // Nearest hit; equal distances go to the older collider. Cheap slab test on the bounds first.
    const Collider* bestCollider = nullptr;
    // Only the visited colliders can be in the world.
    colliderVisits_.ForEach([&](size_t k) {
        Collider* c = colliders_[k];
        if (!c->live_ || c->destroyed() || !((layerMask >> c->layer_) & 1u) || (c->trigger_ && !includeTriggers)) return;
        // Starting t0 at 0 drops boxes behind the origin, and starting t1 at best drops those past
        // the nearest hit: with best = 3, a slab 4 to 6 ahead gives t0 = 4 > t1 = 3, a miss.
        float t0 = 0.f, t1 = best;
        bool miss = false;
        for (int i = 0; i < 3 && !miss; ++i) {
            if (dir[i] == 0.f) {
                miss = origin[i] < c->tightMin_[i] || origin[i] > c->tightMax_[i];
                continue;
            }
            float a = (c->tightMin_[i] - origin[i]) / dir[i], b = (c->tightMax_[i] - origin[i]) / dir[i];
            t0 = std::max(t0, std::min(a, b));
            t1 = std::min(t1, std::max(a, b));
            miss = t0 > t1;
        }
        if (miss) return;
        float t;
        glm::vec3 n;
        if (!RayHitsShape(c->ws_, origin, dir, best, t, n)) return;
        // bestCollider is null while only the ground has been hit, so a collider at the same
        // distance replaces it.
        if (found && (t > best || (t == best && bestCollider && Before(*bestCollider, *c)))) return;
        best = t;
        found = true;
        bestCollider = c;
        hit = {origin + dir * t, n, t, c};
    });
    return found;
}
