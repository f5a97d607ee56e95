/*
 * Drives one Bullet body from game calls. Settings live in fields and are pushed into Bullet, with
 * ApplyMassProps as the shared path for mass, kinematic mode and constraints. Teleports first take
 * up an unread transform move, then go to the transform while the body is unrealized, or else set
 * the physics pose and Bullet's pose together. Forces reach Bullet at once, but continuous torque
 * gathers in two pending vectors until ApplyPendingTorque turns it into spin with the step's dt.
 * Calls meant to move a dynamic body end in Wake, since Bullet does not integrate a sleeping one.
 */
#include "platform/physics/rigidbody.h"

#include <algorithm>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"

using namespace physics_detail;

Rigidbody::Rigidbody() {
    emptyShape_ = std::make_unique<btEmptyShape>();
    shape_ = emptyShape_.get();
    // An inertia of mass / 6 is that of a solid unit cube, so a body with no collider yet still
    // turns at a sensible rate: mass 1 gives about 0.167 per axis.
    btRigidBody::btRigidBodyConstructionInfo info(mass_, nullptr, shape_, btVector3(1, 1, 1) * (mass_ / 6.f));
    body_ = std::make_unique<btRigidBody>(info);
    body_->setUserPointer(this);
    body_->setSleepingThresholds(0.05f, 0.05f);
    body_->setFlags(body_->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);  // as engines do by default
    ApplyMassProps();
    body_->setDamping(drag_, angularDrag_);
    attached_.reserve(2);  // made with the body, not at its first step (a pool's objects wait unlinked)
    // Registering comes last, so the world is handed a body whose Bullet objects already exist.
    world_ = &PhysicsWorld::Get();
    world_->Register(*this);
}

Rigidbody::~Rigidbody() {
    // This runs before the members are destroyed, so body_ and its shapes still exist while the
    // world lets go of them.
    if (world_) world_->Unregister(*this);
}

void Rigidbody::ApplyMassProps() {
    PushPose();  // the inertia is turned by the pose
    int flags = body_->getCollisionFlags();
    if (kinematic_) {
        body_->setMassProps(0.f, btVector3(0, 0, 0));
        // Mass 0 marks a body static; a kinematic one must stay in the moving list.
        flags = (body_->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        btVector3 inertia(1, 1, 1);
        // The empty shape has no volume to derive an inertia from, so the constructor's unit cube
        // value stands in.
        if (shape_ == emptyShape_.get()) inertia *= mass_ / 6.f;
        else shape_->calculateLocalInertia(mass_, inertia);
        body_->setMassProps(mass_, inertia);
        // Read again after setMassProps, which clears the static flag for a non-zero mass; flags
        // taken earlier could bring that bit back.
        flags = body_->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    }
    body_->setCollisionFlags(flags);
    body_->updateInertiaTensor();
    // A frozen axis becomes a factor of 0 and a free one 1: FreezePositionY alone gives (1, 0, 1).
    auto factor = [&](uint32_t x, uint32_t y, uint32_t z) {
        return btVector3(constraints_ & x ? 0.f : 1.f, constraints_ & y ? 0.f : 1.f, constraints_ & z ? 0.f : 1.f);
    };
    body_->setLinearFactor(factor(FreezePositionX, FreezePositionY, FreezePositionZ));
    body_->setAngularFactor(factor(FreezeRotationX, FreezeRotationY, FreezeRotationZ));
    if (!useGravity_) body_->setGravity(btVector3(0, 0, 0));
}

void Rigidbody::SetMass(float mass) {
    // Bullet takes mass 0 as static, so a dynamic body must stay above it: SetMass(0) stores
    // 0.000001. A kinematic body keeps the value for its return to dynamic.
    mass_ = std::max(mass, 1e-6f);
    ApplyMassProps();
}

// A real switch starts from rest: velocities, forces, gathered torque and pending move targets are
// dropped, so nothing meant for the old mode acts in the new one. The mass and flags must be set
// before the re-add, which sorts the body by them.
void Rigidbody::SetIsKinematic(bool kinematic) {
    Freshen();
    if (kinematic_ == kinematic) return;
    kinematic_ = kinematic;
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    body_->clearForces();
    pendingTorque_ = pendingAngularAccel_ = glm::vec3(0.f);
    hasMovePos_ = hasMoveRot_ = false;
    ApplyMassProps();
    if (world_ && live_) {
        // Re-adding refilters its pairs and moves it between Bullet's static and moving lists.
        world_->RemoveBody(*this);
        world_->AddBody(*this);
    }
    Wake();
}

void Rigidbody::SetUseGravity(bool useGravity) {
    if (useGravity_ == useGravity) return;
    useGravity_ = useGravity;
    if (useGravity) {
        body_->setFlags(body_->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body_->setGravity(world_ ? Bt(world_->gravity()) : btVector3(0, -9.81f, 0));
    } else {
        // Zero gravity alone would not last: Bullet gives a dynamic body the world's gravity on
        // adding it, unless this flag is set.
        body_->setFlags(body_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body_->setGravity(btVector3(0, 0, 0));
    }
    Wake();
}

void Rigidbody::SetDrag(float drag) {
    // The field keeps the value given while Bullet gets at most 1: SetDrag(3) reads back as 3 but
    // damps as 1.
    drag_ = std::max(drag, 0.f);
    body_->setDamping(std::min(drag_, 1.f), std::min(angularDrag_, 1.f));
}

void Rigidbody::SetAngularDrag(float angularDrag) {
    angularDrag_ = std::max(angularDrag, 0.f);
    body_->setDamping(std::min(drag_, 1.f), std::min(angularDrag_, 1.f));
}

void Rigidbody::SetConstraints(uint32_t constraints) {
    constraints_ = constraints;
    ApplyMassProps();
}

glm::vec3 Rigidbody::velocity() const { return Glm(body_->getLinearVelocity()); }

void Rigidbody::SetVelocity(const glm::vec3& v) {
    // Frozen axes lose their part: with FreezePositionY, (1, 2, 3) becomes (1, 0, 3).
    body_->setLinearVelocity(Bt(v) * body_->getLinearFactor());
    if (!kinematic_) Wake();
}

glm::vec3 Rigidbody::angularVelocity() const { return Glm(body_->getAngularVelocity()); }

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
    body_->setAngularVelocity(Bt(w) * body_->getAngularFactor());
    ClampSpin();
    if (!kinematic_) Wake();
}

void Rigidbody::Freshen() const {
    if (poseStale_ && world_) world_->FreshenBody(const_cast<Rigidbody&>(*this));
}

void Rigidbody::PushPose() {
    if (!btPoseStale_) return;
    btPoseStale_ = false;
    btTransform pose = Pose(physPos_, physRot_);
    body_->setWorldTransform(pose);
    // The interpolation pose must follow, or Bullet would read the gap between the two as velocity
    // on a kinematic body.
    body_->setInterpolationWorldTransform(pose);
}

glm::vec3 Rigidbody::position() const {
    if (!realized_) return transform().position();
    Freshen();
    // Bullet moves a live dynamic body, so its pose is the current one; a kinematic or inactive
    // body answers from physPos_.
    return live_ && !kinematic_ ? Glm(body_->getWorldTransform().getOrigin()) : physPos_;
}

glm::quat Rigidbody::rotation() const {
    if (!realized_) return transform().rotation();
    Freshen();
    return live_ && !kinematic_ ? Glm(body_->getWorldTransform().getRotation()) : physRot_;
}

void Rigidbody::SetPosition(const glm::vec3& p) {
    Freshen();
    if (!realized_) {
        transform().SetPosition(p);
        return;
    }
    // The transform read below must hold the current rotation; a pose left for later would
    // otherwise lend this teleport an old one.
    PushPose();
    physPos_ = p;
    btTransform tr = body_->getWorldTransform();
    tr.setOrigin(Bt(p));
    body_->setWorldTransform(tr);
    body_->setInterpolationWorldTransform(tr);
    // A teleport cancels an earlier MovePosition target, so the later call wins.
    hasMovePos_ = false;
    writePending_ = true;
    Wake();
}

void Rigidbody::SetRotation(const glm::quat& q) {
    Freshen();
    if (!realized_) {
        transform().SetRotation(q);
        return;
    }
    PushPose();
    physRot_ = glm::normalize(q);
    btTransform tr = body_->getWorldTransform();
    tr.setRotation(Bt(physRot_));
    body_->setWorldTransform(tr);
    body_->setInterpolationWorldTransform(tr);
    hasMoveRot_ = false;
    writePending_ = true;
    Wake();
}

void Rigidbody::MovePosition(const glm::vec3& p) {
    Freshen();
    if (!kinematic_) {
        SetPosition(p);
        return;
    }
    // The pose stays as it is until the step; a second call before then replaces the target.
    hasMovePos_ = true;
    movePos_ = p;
}

void Rigidbody::MoveRotation(const glm::quat& q) {
    Freshen();
    if (!kinematic_) {
        SetRotation(q);
        return;
    }
    hasMoveRot_ = true;
    moveRot_ = glm::normalize(q);
}

void Rigidbody::AddForce(const glm::vec3& f, ForceMode mode) {
    if (kinematic_) return;
    switch (mode) {
        case ForceMode::Force: body_->applyCentralForce(Bt(f)); break;
        // Bullet divides force by mass, so the mass is multiplied in first: acceleration 3 on mass
        // 2 is force 6.
        case ForceMode::Acceleration: body_->applyCentralForce(Bt(f) * mass_); break;
        case ForceMode::Impulse: body_->applyCentralImpulse(Bt(f)); break;
        case ForceMode::VelocityChange:
            body_->setLinearVelocity(body_->getLinearVelocity() + Bt(f) * body_->getLinearFactor());
            break;
    }
    Wake();
}

void Rigidbody::AddTorque(const glm::vec3& t, ForceMode mode) {
    if (kinematic_) return;
    switch (mode) {
        // Continuous modes are folded into the spin just before the step, so the cap holds.
        case ForceMode::Force: pendingTorque_ += t; break;
        case ForceMode::Acceleration: pendingAngularAccel_ += t; break;
        case ForceMode::Impulse:
            body_->applyTorqueImpulse(Bt(t));
            ClampSpin();
            break;
        case ForceMode::VelocityChange:
            body_->setAngularVelocity(body_->getAngularVelocity() + Bt(t) * body_->getAngularFactor());
            ClampSpin();
            break;
    }
    Wake();
}

void Rigidbody::ApplyPendingTorque(float dt) {
    if (pendingTorque_ == glm::vec3(0.f) && pendingAngularAccel_ == glm::vec3(0.f)) return;
    // Torque goes through the inverse inertia, acceleration does not. With inertia 1/6, torque 1
    // over 0.02 s adds 6 * 1 * 0.02 = 0.12 radians per second.
    btVector3 dw = (body_->getInvInertiaTensorWorld() * Bt(pendingTorque_) + Bt(pendingAngularAccel_)) * dt;
    body_->setAngularVelocity(body_->getAngularVelocity() + dw * body_->getAngularFactor());
    pendingTorque_ = pendingAngularAccel_ = glm::vec3(0.f);
    ClampSpin();
}

void Rigidbody::ClampSpin() {
    btVector3 w = body_->getAngularVelocity();
    float len = w.length();
    // Scaling the whole vector keeps the spin axis: (6, 8, 0) has length 10, so a cap of 7 gives
    // (4.2, 5.6, 0).
    if (len > maxAngularVelocity_ && len > 0.f) body_->setAngularVelocity(w * (maxAngularVelocity_ / len));
}

void Rigidbody::SetMaxAngularVelocity(float radiansPerSecond) {
    maxAngularVelocity_ = std::max(radiansPerSecond, 0.f);
    ClampSpin();
}

bool Rigidbody::IsSleeping() const { return body_->getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::WakeUp() { Wake(); }

void Rigidbody::Wake() {
    // Activating also restarts Bullet's sleep timer, so a body that keeps being pushed stays
    // awake.
    if (!kinematic_) body_->activate(true);
}

void Rigidbody::OnObjectActiveChanged(bool active) {
    if (!world_) return;
    if (active) {
        // Activation just marks the body for visiting again, while deactivation below takes it out
        // at once and clears its motion, so it comes back at rest.
        world_->Revisit(*this);
        return;
    }
    if (live_) world_->RemoveBody(*this);
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    body_->clearForces();
    pendingTorque_ = pendingAngularAccel_ = glm::vec3(0.f);
}
