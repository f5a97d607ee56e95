#pragma once
// A rigid body. Dynamic bodies write their pose to the transform after each step; kinematic bodies
// read it before each step unless MovePosition/MoveRotation gave them a target for that step.
// Between steps position()/rotation() are the physics pose, kept apart from the transform.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/object.h"

class Collider;
class PhysicsWorld;
class btRigidBody;
class btCompoundShape;
class btEmptyShape;
class btCollisionShape;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

enum RigidbodyConstraints : uint32_t {
    RigidbodyConstraintsNone = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};

class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void SetMass(float mass);
    bool isKinematic() const { return kinematic_; }
    // Takes effect at once: a body made dynamic can be pushed in the same call.
    void SetIsKinematic(bool kinematic);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool useGravity);
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float angularDrag);
    // Spin is capped, as in common engines, so a strong torque tumbles a small body instead of
    // making it spin hundreds of turns a second.
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void SetMaxAngularVelocity(float radiansPerSecond);
    uint32_t constraints() const { return constraints_; }
    void SetConstraints(uint32_t constraints);

    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& v);
    glm::vec3 angularVelocity() const;  // radians per second
    void SetAngularVelocity(const glm::vec3& w);

    // The physics pose (the transform's until the body first steps).
    glm::vec3 position() const;
    glm::quat rotation() const;
    // Teleports the body; the transform follows after the next step.
    void SetPosition(const glm::vec3& p);
    void SetRotation(const glm::quat& q);
    // Kinematic bodies: reach this pose at the next step (moving things they touch on the way).
    // Dynamic bodies: teleport.
    void MovePosition(const glm::vec3& p);
    void MoveRotation(const glm::quat& q);

    // Impulse: velocity changes by force / mass; VelocityChange: by force; Force and Acceleration act
    // over the next step. No effect on kinematic bodies.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void WakeUp();

    void OnObjectActiveChanged(bool active) override;

private:
    friend class PhysicsWorld;
    friend class Collider;

    void ApplyMassProps();
    void Freshen() const;
    void PushPose();  // sets Bullet's pose from the physics pose where that was left for later
    void Wake();
    void ClampSpin();
    void ApplyPendingTorque(float dt);

    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<btEmptyShape> emptyShape_;
    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btRigidBody> body_;
    btCollisionShape* shape_ = nullptr;  // empty, compound, or its single collider's shape
    std::vector<Collider*> attached_;    // colliders that move with this body, in link order

    float mass_ = 1.f;
    float drag_ = 0.f;
    float angularDrag_ = 0.05f;
    float maxAngularVelocity_ = 7.f;
    glm::vec3 pendingTorque_{0.f};       // continuous torque for the next step
    glm::vec3 pendingAngularAccel_{0.f};
    bool kinematic_ = false;
    bool useGravity_ = true;
    uint32_t constraints_ = 0;

    uint32_t index_ = 0;
    bool live_ = false;         // in the world (and stepped)
    bool inBullet_ = false;     // also in Bullet's dynamics world; see PhysicsWorld::AddBody
    bool coasting_ = false;     // out of Bullet and moved last step: its velocity is still to be cleared
    bool realized_ = false;
    bool shapeDirty_ = true;
    bool moved_ = false;        // pose changed in the current step
    bool simulated_ = false;    // the last step gave this dynamic body a pose to write back
    bool writePending_ = false; // a teleport to show on the transform after the step
    bool hasMovePos_ = false;
    bool hasMoveRot_ = false;
    glm::vec3 movePos_{0.f};
    glm::quat moveRot_{1.f, 0.f, 0.f, 0.f};
    glm::vec3 lastPos_{0.f};    // the transform pose last read or written
    uint32_t seenVersion_ = 0;  // the transform's version when lastPos_ was taken
    bool poseStale_ = false;    // the transform may have moved since lastPos_ was taken
    glm::quat lastRot_{1.f, 0.f, 0.f, 0.f};
    glm::vec3 physPos_{0.f};    // the Bullet pose last written back
    glm::quat physRot_{1.f, 0.f, 0.f, 0.f};
    // Out of Bullet, a teleport only sets the physics pose: nothing reads Bullet's pose until the body
    // enters Bullet, is moved by a step or is set apart from its transform, and it is set then.
    bool btPoseStale_ = false;
    int layer_ = 0;
};
