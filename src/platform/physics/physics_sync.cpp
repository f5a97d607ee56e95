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

// Bringing the game's moves of transforms, colliders and bodies into the world before a step or a query.

void PhysicsWorld::PlaceCollider(Collider& c) {
    if (c.body_) {
        FreshenBody(*c.body_);
        const glm::vec3& bp = c.body_->physPos_;
        const glm::quat& br = c.body_->physRot_;
        c.pose_ = c.hasRel_ ? bp + br * c.relPos_ : bp;
        c.rot_ = c.hasRel_ ? br * c.relRot_ : br;
    }
    // A collider that moved without turning keeps its shape's offset and the size of its bounds.
    if (!c.placed_ || !SameQuat(c.rot_, c.ws_.rotation)) {
        c.ws_ = WorldShape::Place(c.shape_, c.pose_, c.rot_);
        c.placedOffset_ = c.rot_ * c.shape_.center;
        c.placedExtents_ = ShapeBounds(c.ws_).extents;
        c.placed_ = true;
    } else {
        c.ws_.center = c.pose_ + c.placedOffset_;
    }
    c.tightMin_ = c.ws_.center - c.placedExtents_;
    c.tightMax_ = c.ws_.center + c.placedExtents_;
    if (c.gridHandle_ >= 0) contacts_->Move(c.gridHandle_, c.tightMin_, c.tightMax_);
    if (c.staticObject_) {
        c.staticObject_->setWorldTransform(Pose(c.ws_.center, c.ws_.rotation));
        dynamics_->updateSingleAabb(c.staticObject_.get());
    }
}

void PhysicsWorld::SyncCollider(Collider& c) {
    bool want = !c.destroyed() && c.enabled_ && c.gameObject().activeInHierarchy();
    if (!want) {
        RemoveCollider(c);
        colliderVisits_.Clear(c.index_);  // until enabled or activated again
        return;
    }
    Transform& t = c.transform();
    Rigidbody* body = c.body_;
    bool relinked = false;
    // A body joining or leaving anywhere asks every collider to look for its body again, but one that
    // follows a live body on its own object would find that body again: the nearest one is on its own
    // object, and no body there can come before it.
    if (c.linked_ && c.linkVersion_ != linkVersion_ && t.parent() == c.parentSeen_ && body &&
        &body->gameObject() == &c.gameObject() && body->realized_ && !body->destroyed())
        c.linkVersion_ = linkVersion_;
    if (!c.linked_ || c.linkVersion_ != linkVersion_ || t.parent() != c.parentSeen_) {
        Link(c);
        body = c.GetComponentInParent<Rigidbody>();
        if (body && !body->realized_) body = nullptr;  // joins it once the body is in the world
        relinked = true;
    }
    bool trigger = c.isTrigger;
    int layer = c.gameObject().layer & 31;
    // Most colliders stand still: nothing moved them, nor their body, and their settings are as before.
    // An unmoved transform keeps its scale, so the same fields give the same shape.
    const uint32_t version = t.version();
    const bool sameFields = c.FieldsAsSeen();
    if (!relinked && c.live_ && c.gridHandle_ >= 0 && version == c.syncedVersion_ && trigger == c.trigger_ &&
        layer == c.layer_ && sameFields && (trigger || c.solidShape_) &&
        (!body || (!body->moved_ && (!c.hasRel_ || body->transform().version() == c.bodySyncedVersion_))))
        return;
    // Most of the rest moved with their body, on its own object (a kinematic mover): the shape is as it was
    // while the scale is, so they only need placing.
    const glm::vec3 scale = t.lossyScale();
    if (!relinked && c.live_ && c.gridHandle_ >= 0 && body && body == c.body_ && !c.hasRel_ &&
        &body->gameObject() == &c.gameObject() && trigger == c.trigger_ && layer == c.layer_ && sameFields &&
        (trigger || c.solidShape_) && scale == c.scaleSeen_) {
        c.syncedVersion_ = c.bodySyncedVersion_ = version;
        if (body->moved_) PlaceCollider(c);
        return;
    }
    LocalShape shape = c.ScaledShape(scale);
    c.scaleSeen_ = scale;
    c.fields_ = c.shapeFields();
    c.syncedVersion_ = version;
    c.bodySyncedVersion_ = body ? body->transform().version() : 0;
    bool shapeChanged = !(shape == c.shape_) || (!trigger && !c.solidShape_);
    bool classChanged = trigger != c.trigger_ || layer != c.layer_ || body != c.body_;

    if (c.gridHandle_ >= 0 && (classChanged || (shapeChanged && c.staticObject_))) Detach(c);
    if (c.live_ && c.body_ && !c.trigger_ && (classChanged || shapeChanged)) c.body_->shapeDirty_ = true;
    c.trigger_ = trigger;
    c.layer_ = layer;
    SetBody(c, body);
    if (shapeChanged) {
        c.shape_ = shape;
        c.placed_ = false;
        if (!trigger) RebuildSolidShape(c);
    }

    bool poseChanged = false;
    if (!body) {
        glm::vec3 p = t.position();
        glm::quat r = t.rotation();
        poseChanged = p != c.pose_ || !SameQuat(r, c.rot_);
        c.pose_ = p;
        c.rot_ = r;
        c.hasRel_ = false;
    } else if (&body->gameObject() != &c.gameObject()) {
        Transform& bt = body->transform();
        glm::quat inv = glm::inverse(bt.rotation());
        glm::vec3 rp = inv * (t.position() - bt.position());
        glm::quat rr = inv * t.rotation();
        if (!c.hasRel_ || rp != c.relPos_ || !SameQuat(rr, c.relRot_)) {
            poseChanged = true;
            if (!trigger) body->shapeDirty_ = true;
        }
        c.hasRel_ = true;
        c.relPos_ = rp;
        c.relRot_ = rr;
    } else if (c.hasRel_) {
        c.hasRel_ = false;
        poseChanged = true;
        if (!trigger) body->shapeDirty_ = true;
    }

    if (!c.live_ || c.gridHandle_ < 0) {
        if (!c.live_ && body && !trigger) body->shapeDirty_ = true;
        c.live_ = true;
        Attach(c);
    } else if (poseChanged || shapeChanged || (body && body->moved_)) {
        PlaceCollider(c);
    }
}

void PhysicsWorld::SyncBody(Rigidbody& b) {
    b.moved_ = false;
    // Most bodies stand still: in the world, nothing asked of them, their transform as last read.
    if (b.live_ && b.realized_ && !b.hasMovePos_ && !b.hasMoveRot_ && !b.writePending_ && !b.destroyed() &&
        b.gameObject().activeInHierarchy() && (b.gameObject().layer & 31) == b.layer_) {
        // One out of Bullet whose colliders are all off (a carried cube) is needed by nothing: its pose is
        // read when something asks for it again.
        if (!b.inBullet_ && !AnyColliderWanted(b)) {
            b.poseStale_ = true;
            return;
        }
        // Nothing else to look at: a move of its transform by the game is all there may be.
        ReadTransform(b);
        return;
    }
    bool want = !b.destroyed() && b.gameObject().activeInHierarchy();
    if (!want) {
        RemoveBody(b);
        if (b.destroyed() && b.realized_) {
            b.realized_ = false;  // its colliders become static or join a parent's body
            ++linkVersion_;
        }
        return;
    }
    Transform& t = b.transform();
    btRigidBody& rb = *b.body_;
    if (!b.realized_) {
        b.realized_ = true;
        ++linkVersion_;
        glm::vec3 tp = t.position();
        glm::quat tr = t.rotation();
        b.seenVersion_ = t.version();
        btTransform pose = Pose(tp, tr);
        rb.setWorldTransform(pose);
        rb.setInterpolationWorldTransform(pose);
        b.btPoseStale_ = false;
        b.lastPos_ = b.physPos_ = tp;
        b.lastRot_ = b.physRot_ = tr;
        b.shapeDirty_ = true;
        b.moved_ = true;
    }
    int layer = b.gameObject().layer & 31;
    if (layer != b.layer_) {
        b.layer_ = layer;
        if (b.live_) {
            RemoveBody(b);
            AddBody(b);
        }
    }
    // A kinematic body out of Bullet whose colliders are all off (a carried cube) is needed by nothing:
    // its pose is read when something asks for it again.
    if (b.live_ && !b.inBullet_ && !b.hasMovePos_ && !b.hasMoveRot_ && !b.writePending_ && !AnyColliderWanted(b)) {
        b.poseStale_ = true;
        return;
    }
    ReadTransform(b);
    if (b.kinematic_ && (b.hasMovePos_ || b.hasMoveRot_)) {
        // Only the world pose moves: Bullet derives the body's velocity from the interpolation pose.
        b.PushPose();
        if (b.hasMovePos_) b.physPos_ = b.movePos_;
        if (b.hasMoveRot_) b.physRot_ = b.moveRot_;
        rb.setWorldTransform(Pose(b.physPos_, b.physRot_));
        b.moved_ = true;
    }
    if (b.writePending_) b.moved_ = true;
    if (!b.live_) AddBody(b);
}

bool PhysicsWorld::AnyColliderWanted(const Rigidbody& b) {
    for (const Collider* c : b.attached_)
        if (!c->destroyed() && c->enabled_ && c->gameObject().activeInHierarchy()) return true;
    return false;
}

void PhysicsWorld::FreshenBody(Rigidbody& b) {
    if (b.poseStale_) ReadTransform(b);
}

void PhysicsWorld::ReadTransform(Rigidbody& b) {
    b.poseStale_ = false;
    // A transform that has not changed since it was last read cannot have been moved by the game.
    Transform& t = b.transform();
    const uint32_t version = t.version();
    if (version == b.seenVersion_) return;
    b.seenVersion_ = version;
    glm::vec3 tp = t.position();
    glm::quat tr = t.rotation();
    if (tp == b.lastPos_ && SameQuat(tr, b.lastRot_)) return;
    // Moved by the game since the last step: teleport there.
    b.lastPos_ = b.physPos_ = tp;
    b.lastRot_ = b.physRot_ = tr;
    b.btPoseStale_ = true;
    if (b.inBullet_) b.PushPose();
    b.Wake();
    b.moved_ = true;
}

void PhysicsWorld::SyncTransforms() {
    if (refilter_) RefilterAll();
    bodyVisits_.ForEach([&](size_t i) { SyncBody(*bodies_[i]); });
    colliderVisits_.ForEach([&](size_t i) { SyncCollider(*colliders_[i]); });
    bodyVisits_.ForEach([&](size_t i) {
        Rigidbody& b = *bodies_[i];
        if (b.shapeDirty_ && b.realized_) RebuildBodyShape(b);
        // Out of the world with its object inactive: nothing to do until it is activated again.
        if (!b.live_ && !b.destroyed() && !b.gameObject().activeInHierarchy()) {
            b.simulated_ = b.moved_ = false;
            bodyVisits_.Clear(i);
        }
    });
    retired_.clear();
}
