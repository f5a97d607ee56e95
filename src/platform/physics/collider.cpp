/*
 * Colliders register with the physics world when built and unregister when destroyed; disabling
 * one or deactivating its object takes it out if live, and the reverse has the world revisit it.
 * World shape and bounds are worked out afresh from the transform on each call.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include <btBulletCollisionCommon.h>

#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

Collider::Collider(ColliderType type) : type_(type) {
    world_ = &PhysicsWorld::Get();
    world_->Register(*this);
}

Collider::~Collider() {
    if (world_) world_->Unregister(*this);
}

void Collider::SetEnabled(bool enabled) {
    // Setting the same state again must not trigger another revisit.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!world_) return;
    if (!enabled && live_) world_->RemoveCollider(*this);
    if (enabled) world_->Revisit(*this);
}

void Collider::OnObjectActiveChanged(bool active) {
    if (!world_) return;
    if (!active && live_) world_->RemoveCollider(*this);
    if (active) world_->Revisit(*this);
}

WorldShape Collider::worldShape() const {
    const Transform& t = transform();
    return WorldShape::Place(ScaledShape(t.lossyScale()), t.position(), t.rotation());
}

Bounds Collider::bounds() const { return ShapeBounds(worldShape()); }

Rigidbody* Collider::attachedRigidbody() const { return GetComponentInParent<Rigidbody>(); }

LocalShape BoxCollider::ScaledShape(const glm::vec3& s) const {
    LocalShape l;
    l.type = ColliderType::Box;
    l.center = center * s;
    // A negative scale mirrors the centre, but the half size stays positive: size 2 at scale -3
    // gives 3.
    l.halfExtents = glm::abs(size * s) * 0.5f;
    return l;
}

LocalShape SphereCollider::ScaledShape(const glm::vec3& s) const {
    LocalShape l;
    l.type = ColliderType::Sphere;
    l.center = center * s;
    glm::vec3 a = glm::abs(s);
    l.radius = std::abs(radius) * std::max({a.x, a.y, a.z});
    return l;
}

LocalShape CapsuleCollider::ScaledShape(const glm::vec3& s) const {
    LocalShape l;
    l.type = ColliderType::Capsule;
    l.center = center * s;
    l.radius = std::abs(radius) * std::max(std::abs(s.x), std::abs(s.z));
    float h = std::abs(height * s.y);
    // Height 2 and radius 0.5 leave 0.5; with X scaled by 3 the radius is 1.5, and the clamp
    // leaves a plain sphere.
    l.halfSegment = std::max(0.f, h * 0.5f - l.radius);
    return l;
}
