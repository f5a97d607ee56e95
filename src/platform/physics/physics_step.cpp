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

void PhysicsWorld::Step(float dt) {
    if (dispatching_) {
        Log::Error("[PhysicsWorld] a step was asked for from a contact callback; ignored");
        return;
    }
    SyncTransforms();
    // One pass for both: dynamic bodies are always in Bullet, so the two kinds never meet.
    bodyVisits_.ForEach([&](size_t i) {
        Rigidbody* b = bodies_[i];
        if (!b->live_) return;
        if (!b->kinematic_) {
            b->ApplyPendingTorque(dt);
            return;
        }
        // Bullet derives a kinematic body's velocity from its move in the step; the ones kept out of it get
        // theirs the same way, while they move and once more when they stop.
        if (dt <= 0.f || b->inBullet_) return;
        bool moving = b->hasMovePos_ || b->hasMoveRot_;
        if (moving || b->coasting_) {
            b->PushPose();
            b->body_->saveKinematicState(dt);
        }
        b->coasting_ = moving;
    });
    if (dt > 0.f) dynamics_->stepSimulation(dt, 0, dt);
    WriteBack();
    FindContacts();
    DispatchContacts();
}

void PhysicsWorld::WriteBack() {
    simulated_.clear();
    bodyVisits_.ForEach([&](size_t i) {
        Rigidbody& b = *bodies_[i];
        b.simulated_ = false;
        if (!b.live_) return;
        bool pending = b.writePending_ || b.hasMovePos_ || b.hasMoveRot_;
        b.writePending_ = b.hasMovePos_ = b.hasMoveRot_ = false;
        if (b.kinematic_) {
            if (!pending) return;  // it sits where its transform put it
        } else {
            b.ClampSpin();
            if (!pending && !b.body_->isActive()) return;
            const btTransform& pose = b.body_->getWorldTransform();
            glm::vec3 p = Glm(pose.getOrigin());
            glm::quat r = Glm(pose.getRotation());
            if (!pending && p == b.physPos_ && SameQuat(r, b.physRot_)) return;
            b.physPos_ = p;
            b.physRot_ = r;
            b.simulated_ = true;
            simulated_.push_back(&b);
        }
        Transform& t = b.transform();
        t.SetPosition(b.physPos_);
        t.SetRotation(b.physRot_);
        // Read back what the transform holds, so rounding through a parent is not taken for a move.
        b.lastPos_ = t.position();
        b.lastRot_ = t.rotation();
        b.seenVersion_ = t.version();
        b.moved_ = true;
    });
    // Kinematic bodies' colliders were placed at their new poses before the step.
    for (Rigidbody* b : simulated_)
        for (Collider* c : b->attached_)
            if (c->gridHandle_ >= 0) PlaceCollider(*c);
}
