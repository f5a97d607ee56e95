/*
 * Keeps the lists of colliders and bodies and moves their Bullet objects and grid entries in and
 * out. Registering only lists an object and marks it for a visit; a later sync calls Attach or
 * AddBody. live_ says an object takes part, while gridHandle_, staticObject_ and inBullet_ say
 * what it holds, and the two counts follow those. A solid collider without a body gets its own
 * static object; with one, it goes into the body's shape through RebuildBodyShape.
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

// Colliders and bodies joining and leaving the world and its Bullet objects.

void PhysicsWorld::Register(Collider& c) {
    c.index_ = static_cast<uint32_t>(colliders_.size());
    colliders_.push_back(&c);
    colliderVisits_.Grow(colliders_.size());
    colliderVisits_.Set(c.index_);
    uint32_t slot;
    // A reused slot keeps the epoch that Unregister raised, so contact pairs recorded for its
    // former collider do not match the new one.
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[slot].collider = &c;
    c.slot_ = slot;
    c.serial_ = nextSerial_++;
}

void PhysicsWorld::Unregister(Collider& c) {
    Rigidbody* body = c.body_;
    // Read first, because RemoveCollider clears live_.
    bool solidPart = c.live_ && body && !c.trigger_;
    RemoveCollider(c);
    // The body must let go of this shape before it is freed.
    if (solidPart) RebuildBodyShape(*body, &c);
    SetBody(c, nullptr);
    Slot& s = slots_[c.slot_];
    s.collider = nullptr;
    ++s.epoch;
    freeSlots_.push_back(c.slot_);
    Collider* last = colliders_.back();
    // The last collider fills the gap: of five, removing index 1 moves index 4 there. Its visit
    // mark moves while last->index_ still holds the old place. If c is itself last, pop_back alone
    // removes it.
    colliderVisits_.Move(last->index_, c.index_);
    colliders_[c.index_] = last;
    last->index_ = c.index_;
    colliders_.pop_back();
    c.world_ = nullptr;
}

void PhysicsWorld::Register(Rigidbody& b) {
    b.index_ = static_cast<uint32_t>(bodies_.size());
    bodies_.push_back(&b);
    bodyVisits_.Grow(bodies_.size());
    bodyVisits_.Set(b.index_);
}

void PhysicsWorld::Revisit(const Collider& c) { colliderVisits_.Set(c.index_); }
void PhysicsWorld::Revisit(const Rigidbody& b) { bodyVisits_.Set(b.index_); }

void PhysicsWorld::Unregister(Rigidbody& b) {
    if (b.live_) RemoveBody(b);
    for (Collider* c : b.attached_) {
        // The colliders stay live without a grid entry or link, so the next SyncCollider finds
        // them another body or makes them static. body_ is cleared directly because SetBody would
        // erase from attached_ during this loop.
        Detach(*c);
        c->body_ = nullptr;
        c->linked_ = false;
    }
    b.attached_.clear();
    ++linkVersion_;
    Rigidbody* last = bodies_.back();
    bodyVisits_.Move(last->index_, b.index_);
    bodies_[b.index_] = last;
    last->index_ = b.index_;
    bodies_.pop_back();
    b.world_ = nullptr;
}

// ---- colliders in and out of the world

void PhysicsWorld::RemoveCollider(Collider& c) {
    if (!c.live_) return;
    c.live_ = false;
    ++slots_[c.slot_].epoch;
    if (c.body_ && !c.trigger_) c.body_->shapeDirty_ = true;
    Detach(c);
}

// Leaves live_ alone, and lowers each count only together with the entry it counted, so a second
// call does nothing.
void PhysicsWorld::Detach(Collider& c) {
    if (c.gridHandle_ >= 0) {
        contacts_->Remove(c.gridHandle_);
        c.gridHandle_ = -1;
        --proxyCount_;
    }
    if (c.staticObject_) {
        dynamics_->removeCollisionObject(c.staticObject_.get());
        c.staticObject_.reset();
        --objectCount_;
    }
}

void PhysicsWorld::Attach(Collider& c) {
    PlaceCollider(c);
    // At the limit the collider stays live without a handle, so each later SyncCollider tries
    // again; overfull_ keeps the message from repeating.
    if (proxyCount_ >= kMaxHandles - 1 || (!c.trigger_ && !c.body_ && objectCount_ >= kMaxHandles - 1)) {
        if (!overfull_) Log::Error("[PhysicsWorld] more than {} colliders: '{}' and later ones are left out", kMaxHandles - 1, c.name());
        overfull_ = true;
        return;
    }
    ++proxyCount_;
    c.gridHandle_ = contacts_->Insert(&c, c.tightMin_, c.tightMax_, c.layer_);
    if (!c.trigger_ && !c.body_) {
        c.staticObject_ = std::make_unique<btCollisionObject>();
        btCollisionObject& o = *c.staticObject_;
        o.setCollisionShape(c.solidShape_.get());
        o.setWorldTransform(Pose(c.ws_.center, c.ws_.rotation));
        o.setUserIndex(kStaticColliderObject);
        o.setUserIndex2(c.layer_);
        o.setUserPointer(&c);
        o.setFriction(kFriction);
        ++objectCount_;
        dynamics_->addCollisionObject(&o);
        o.setActivationState(ISLAND_SLEEPING);
    }
}

void PhysicsWorld::RebuildSolidShape(Collider& c) {
    // A body may point at the old shape until RebuildBodyShape has run, so SyncTransforms frees it
    // only afterwards. Until then its address cannot be reused, which the pointer comparison there
    // relies on.
    if (c.solidShape_) retired_.push_back(std::move(c.solidShape_));
    const LocalShape& s = c.shape_;
    switch (s.type) {
        case ColliderType::Sphere:
            c.solidShape_ = std::make_unique<btSphereShape>(s.radius);
            break;
        case ColliderType::Capsule:
            // Bullet's capsule height runs between the cap centres: radius 0.5 and halfSegment 0.5
            // give height 1, or 2 from end to end.
            c.solidShape_ = std::make_unique<btCapsuleShape>(s.radius, 2.f * s.halfSegment);
            break;
        case ColliderType::Box: {
            auto box = std::make_unique<btBoxShape>(Bt(s.halfExtents));
            float smallest = std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z});
            // A smallest half extent of 0.05 gives a margin of 0.01; from 0.2 up it stays at 0.04.
            box->setMargin(std::min(0.04f, 0.2f * smallest));
            c.solidShape_ = std::move(box);
            break;
        }
    }
}

void PhysicsWorld::SetBody(Collider& c, Rigidbody* body) {
    if (c.body_ == body) return;
    if (c.body_) std::erase(c.body_->attached_, &c);
    c.body_ = body;
    if (body) body->attached_.push_back(&c);
}

void PhysicsWorld::Link(Collider& c) {
    c.linked_ = true;
    c.linkVersion_ = linkVersion_;
    c.parentSeen_ = c.transform().parent();
    c.objectId_ = c.gameObject().id();
}

void PhysicsWorld::AddBody(Rigidbody& b) {
    if (b.live_) return;
    FreshenBody(b);
    // A kinematic body without a solid shape meets nothing in the dynamics world: kept out of it, it costs
    // Bullet no bounds update and no broadphase sorting while it moves. Its velocity is kept in Step.
    if (b.kinematic_ && b.shape_ == b.emptyShape_.get()) {
        b.live_ = true;
        b.inBullet_ = false;
        return;
    }
    if (objectCount_ >= kMaxHandles - 1) {
        if (!overfull_) Log::Error("[PhysicsWorld] more than {} bodies: '{}' and later ones are left out", kMaxHandles - 1, b.name());
        overfull_ = true;
        return;
    }
    btRigidBody& rb = *b.body_;
    // Pose and user indexes are set before addRigidBody, which takes the bounds from the pose and
    // lets BodyFilter read the indexes for new pairs.
    b.PushPose();
    b.live_ = true;
    b.inBullet_ = true;
    ++objectCount_;
    rb.setUserIndex(kBodyObject);
    rb.setFriction(kFriction);
    rb.setUserIndex2(b.layer_);
    dynamics_->addRigidBody(&rb);
    if (b.kinematic_) rb.forceActivationState(DISABLE_DEACTIVATION);
    else rb.forceActivationState(ACTIVE_TAG);
    // addRigidBody gives a dynamic body the world's gravity, so this has to come after it.
    if (!b.useGravity_) rb.setGravity(btVector3(0, 0, 0));
}

void PhysicsWorld::RemoveBody(Rigidbody& b) {
    if (!b.live_) return;
    b.live_ = false;
    if (!b.inBullet_) return;
    dynamics_->removeRigidBody(b.body_.get());
    b.inBullet_ = false;
    --objectCount_;
}

void PhysicsWorld::RebuildBodyShape(Rigidbody& b, const Collider* leaving) {
    b.shapeDirty_ = false;
    Collider* single = nullptr;
    int count = 0;
    for (Collider* c : b.attached_) {
        if (c == leaving || !c->live_ || c->trigger_ || !c->solidShape_) continue;
        single = c;
        ++count;
    }
    // Held until the call ends, since Bullet points at the old compound until setCollisionShape.
    std::unique_ptr<btCompoundShape> old = std::move(b.compound_);
    btCollisionShape* shape = b.emptyShape_.get();
    // Bullet puts a shape's origin at the body's, so only a collider without any offset can serve
    // directly.
    if (count == 1 && !single->hasRel_ && single->shape_.center == glm::vec3(0.f)) {
        shape = single->solidShape_.get();
    } else if (count > 0) {
        b.compound_ = std::make_unique<btCompoundShape>(false, count);
        for (Collider* c : b.attached_) {
            if (c == leaving || !c->live_ || c->trigger_ || !c->solidShape_) continue;
            glm::quat r = c->hasRel_ ? c->relRot_ : glm::quat(1.f, 0.f, 0.f, 0.f);
            // The shape's centre turns with the collider: relPos_ (1, 0, 0), a 90 degree turn
            // about +Y and centre (0, 0, 1) give (2, 0, 0).
            glm::vec3 p = (c->hasRel_ ? c->relPos_ : glm::vec3(0.f)) + r * c->shape_.center;
            b.compound_->addChildShape(Pose(p, r), c->solidShape_.get());
        }
        shape = b.compound_.get();
    }
    if (shape == b.shape_ && !old) return;
    bool wasLive = b.live_;
    // Going out and back in filters the body's pairs with the new shape and lets AddBody decide
    // again whether a kinematic body belongs in Bullet.
    RemoveBody(b);
    b.body_->setCollisionShape(shape);
    b.shape_ = shape;
    b.ApplyMassProps();
    if (wasLive) AddBody(b);
}
