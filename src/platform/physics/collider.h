#pragma once
// Colliders: box, sphere and capsule, solid or trigger. They follow their object's Rigidbody (on the
// object or a parent) or, without one, their transform, which the world reads before each step.
// Trigger contacts need a Rigidbody (kinematic will do) on at least one side.
#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "platform/core/object.h"
#include "platform/physics/bounds.h"
#include "platform/physics/shape.h"

class PhysicsWorld;
class Rigidbody;
class btCollisionShape;
class btCollisionObject;

class Collider : public Component {
public:
    bool isTrigger = false;

    ~Collider() override;

    bool enabled() const { return enabled_; }
    // Disabling sends no exit to anything it touched; enabling while it overlaps sends a new enter.
    void SetEnabled(bool enabled);

    ColliderType type() const { return type_; }
    // World axis-aligned bounds at the transform's current pose.
    Bounds bounds() const;
    // The shape at the transform's current pose, scaled by its lossy scale.
    WorldShape worldShape() const;
    // The body this collider moves with: the nearest Rigidbody on its object or a parent.
    Rigidbody* attachedRigidbody() const;

    // Shape scaled by a lossy scale (sphere radius by the largest axis, capsule radius by X and Z).
    virtual LocalShape ScaledShape(const glm::vec3& lossyScale) const = 0;

    // The shape's fields as set, unscaled: what the world compares to see that a shape stayed as it was.
    struct ShapeFields {
        glm::vec3 center{0.f}, size{0.f};
        float radius = 0.f, height = 0.f;
        // Compared every step for every collider: all fields at once, without early exits.
        bool operator==(const ShapeFields& o) const {
            return (center.x == o.center.x) & (center.y == o.center.y) & (center.z == o.center.z) &
                   (size.x == o.size.x) & (size.y == o.size.y) & (size.z == o.size.z) & (radius == o.radius) &
                   (height == o.height);
        }
    };
    ShapeFields shapeFields() const;
    // shapeFields() == fields_, comparing only the fields its type has (the others are zero in both).
    bool FieldsAsSeen() const;

    void OnObjectActiveChanged(bool active) override;

protected:
    explicit Collider(ColliderType type);

private:
    friend class PhysicsWorld;
    friend class Rigidbody;

    PhysicsWorld* world_ = nullptr;  // cleared if the world goes first
    ColliderType type_;
    bool enabled_ = true;

    // Kept by the world between steps.
    uint32_t index_ = 0;    // in the world's registry
    uint32_t slot_ = 0;     // contact handle: slot and epoch
    uint64_t serial_ = 0;   // creation order among colliders
    uint64_t objectId_ = 0;
    bool live_ = false;     // in the world now
    bool linked_ = false;
    uint32_t linkVersion_ = 0;
    Transform* parentSeen_ = nullptr;
    Rigidbody* body_ = nullptr;
    bool trigger_ = false;  // isTrigger as last synced
    int layer_ = 0;
    LocalShape shape_{};
    ShapeFields fields_{};  // shapeFields() when shape_ was last worked out
    glm::vec3 scaleSeen_{0.f};  // and the transform's lossy scale then
    glm::vec3 pose_{0.f};   // transform pose as last read (body-less) or the body pose it follows
    glm::quat rot_{1.f, 0.f, 0.f, 0.f};
    bool hasRel_ = false;   // on a child of its body: pose relative to the body's transform
    glm::vec3 relPos_{0.f};
    glm::quat relRot_{1.f, 0.f, 0.f, 0.f};
    WorldShape ws_{};
    bool placed_ = false;       // ws_ was placed from shape_ as it is, so these hold for its rotation:
    glm::vec3 placedOffset_{0.f};   // shape_.center turned by it
    glm::vec3 placedExtents_{0.f};  // the half size of ws_'s bounds
    glm::vec3 tightMin_{0.f}, tightMax_{0.f};  // bounds of ws_, as the contact grid holds them
    int gridHandle_ = -1;                      // in the contact grid while it takes part in contacts
    uint32_t syncedVersion_ = 0;               // versions of its transform and its body's at the last sync
    uint32_t bodySyncedVersion_ = 0;
    std::unique_ptr<btCollisionShape> solidShape_;
    std::unique_ptr<btCollisionObject> staticObject_;  // a body-less solid collider in the dynamics world
};

class BoxCollider : public Collider {
public:
    glm::vec3 center{0.f};
    glm::vec3 size{1.f};

    BoxCollider() : Collider(ColliderType::Box) {}
    LocalShape ScaledShape(const glm::vec3& lossyScale) const override;
};

class SphereCollider : public Collider {
public:
    glm::vec3 center{0.f};
    float radius = 0.5f;

    SphereCollider() : Collider(ColliderType::Sphere) {}
    LocalShape ScaledShape(const glm::vec3& lossyScale) const override;
};

// Upright capsule (local Y): height is the full length, caps included.
class CapsuleCollider : public Collider {
public:
    glm::vec3 center{0.f};
    float radius = 0.5f;
    float height = 2.f;

    CapsuleCollider() : Collider(ColliderType::Capsule) {}
    LocalShape ScaledShape(const glm::vec3& lossyScale) const override;
};

// Read for every collider at every step.
inline Collider::ShapeFields Collider::shapeFields() const {
    ShapeFields f;
    switch (type_) {
        case ColliderType::Box: {
            const auto& b = static_cast<const BoxCollider&>(*this);
            f.center = b.center;
            f.size = b.size;
            break;
        }
        case ColliderType::Sphere: {
            const auto& sp = static_cast<const SphereCollider&>(*this);
            f.center = sp.center;
            f.radius = sp.radius;
            break;
        }
        case ColliderType::Capsule: {
            const auto& cp = static_cast<const CapsuleCollider&>(*this);
            f.center = cp.center;
            f.radius = cp.radius;
            f.height = cp.height;
            break;
        }
    }
    return f;
}

inline bool Collider::FieldsAsSeen() const {
    const ShapeFields& o = fields_;
    auto same = [](const glm::vec3& a, const glm::vec3& b) { return (a.x == b.x) & (a.y == b.y) & (a.z == b.z); };
    switch (type_) {
        case ColliderType::Box: {
            const auto& b = static_cast<const BoxCollider&>(*this);
            return same(b.center, o.center) & same(b.size, o.size);
        }
        case ColliderType::Sphere: {
            const auto& sp = static_cast<const SphereCollider&>(*this);
            return same(sp.center, o.center) & (sp.radius == o.radius);
        }
        case ColliderType::Capsule: {
            const auto& cp = static_cast<const CapsuleCollider&>(*this);
            return same(cp.center, o.center) & (cp.radius == o.radius) & (cp.height == o.height);
        }
    }
    return shapeFields() == o;
}
