#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/contact_grid.h"
#include "platform/physics/rigidbody.h"

namespace {

btVector3 Bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 Glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion Bt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
glm::quat Glm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
btTransform Pose(const glm::vec3& p, const glm::quat& q) { return btTransform(Bt(q), Bt(p)); }
bool SameQuat(const glm::quat& a, const glm::quat& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// What a Bullet object in the dynamics world stands for (user index); its layer is user index 2.
enum ObjectKind { kBodyObject = 1, kStaticColliderObject = 2, kGroundObject = 3 };

constexpr int kMaxHandles = 16384;  // Bullet objects, and colliders in the contact grid

// The dynamics world holds only bodies with a solid shape or in flight, static solids and the ground:
// sweep and prune over the playable volume serves that few.
std::unique_ptr<btBroadphaseInterface> MakeBroadphase() {
    // No raycast accelerator: it mirrors every move into a tree; queries scan the colliders instead.
    return std::make_unique<bt32BitAxisSweep3>(btVector3(-1024, -256, -1024), btVector3(1024, 768, 1024),
                                               static_cast<unsigned>(kMaxHandles), nullptr, true);
}

// Contact grid cells: a few ants or cubes wide, about the size of a nest.
constexpr float kContactCell = 2.f;

// Bullet multiplies the frictions of a pair; this gives two default surfaces a friction of 0.6.
constexpr float kFriction = 0.7746f;

}  // namespace

struct PhysicsWorld::BodyFilter : btOverlapFilterCallback {
    explicit BodyFilter(const PhysicsWorld& w) : world(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<btCollisionObject*>(p1->m_clientObject);
        if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
        // A body with no solid collider touches nothing (it may still fall).
        if (a->getCollisionShape()->getShapeType() == EMPTY_SHAPE_PROXYTYPE ||
            b->getCollisionShape()->getShapeType() == EMPTY_SHAPE_PROXYTYPE)
            return false;
        // The ground is no collider: it meets every dynamic body, whatever the layer matrix says.
        if (a->getUserIndex() == kGroundObject || b->getUserIndex() == kGroundObject) return true;
        return world.LayersCollide(a->getUserIndex2(), b->getUserIndex2());
    }
    const PhysicsWorld& world;
};

PhysicsWorld& PhysicsWorld::Get() { return Engine::Get().System<PhysicsWorld>(); }

PhysicsWorld::PhysicsWorld() {
    layerMask_.fill(kAllLayers);
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = MakeBroadphase();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    dynamics_->setGravity(Bt(gravity_));
    // Sleeping and static objects keep their bounds; moved ones are updated where they move.
    dynamics_->setForceUpdateAllAabbs(false);
    bodyFilter_ = std::make_unique<BodyFilter>(*this);
    dynamics_->getPairCache()->setOverlapFilterCallback(bodyFilter_.get());
    contacts_ = std::make_unique<ContactGrid>(kContactCell);
    colliders_.reserve(2048);
    bodies_.reserve(1024);
    slots_.reserve(2048);
    for (auto* v : {&prev_, &cur_, &enters_, &exits_}) v->reserve(4096);
}

PhysicsWorld::~PhysicsWorld() {
    for (Collider* c : colliders_) {
        Detach(*c);
        c->live_ = false;
        c->world_ = nullptr;
    }
    for (Rigidbody* b : bodies_) {
        if (b->inBullet_) dynamics_->removeRigidBody(b->body_.get());
        b->live_ = false;
        b->world_ = nullptr;
    }
    if (ground_) dynamics_->removeCollisionObject(ground_.get());
}

void PhysicsWorld::SetGravity(const glm::vec3& g) {
    gravity_ = g;
    dynamics_->setGravity(Bt(g));
    for (Rigidbody* b : bodies_)
        if (b->useGravity_ && !b->kinematic_) b->body_->setGravity(Bt(g));
}

void PhysicsWorld::EnsureGround(float height) {
    if (ground_ && groundHeight_ == height) return;
    bool hadGround = ground_ != nullptr;
    if (ground_) dynamics_->removeCollisionObject(ground_.get());
    groundHeight_ = height;
    // A thick slab rather than a plane: Bullet's box-on-plane contacts let small cubes sink.
    constexpr float kHalfWidth = 2000.f, kHalfDepth = 10.f;
    groundShape_ = std::make_unique<btBoxShape>(btVector3(kHalfWidth, kHalfDepth, kHalfWidth));
    ground_ = std::make_unique<btCollisionObject>();
    ground_->setCollisionShape(groundShape_.get());
    ground_->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, height - kHalfDepth, 0)));
    ground_->setUserIndex(kGroundObject);
    ground_->setUserIndex2(0);
    ground_->setFriction(kFriction);
    if (!hadGround) ++objectCount_;
    dynamics_->addCollisionObject(ground_.get());
    ground_->setActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    uint32_t& ma = layerMask_[static_cast<size_t>(a)];
    uint32_t& mb = layerMask_[static_cast<size_t>(b)];
    if (ignore == GetIgnoreLayerCollision(a, b)) return;
    if (ignore) {
        ma &= ~(1u << b);
        mb &= ~(1u << a);
    } else {
        ma |= 1u << b;
        mb |= 1u << a;
    }
    refilter_ = true;  // Bullet filtered its pairs by the old matrix; contacts read it every step
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return !LayersCollide(a, b);
}

// ---- registry

void PhysicsWorld::Register(Collider& c) {
    c.index_ = static_cast<uint32_t>(colliders_.size());
    colliders_.push_back(&c);
    uint32_t slot;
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
    colliders_[c.index_] = last;
    last->index_ = c.index_;
    colliders_.pop_back();
    c.world_ = nullptr;
}

void PhysicsWorld::Register(Rigidbody& b) {
    b.index_ = static_cast<uint32_t>(bodies_.size());
    bodies_.push_back(&b);
}

void PhysicsWorld::Unregister(Rigidbody& b) {
    if (b.live_) RemoveBody(b);
    for (Collider* c : b.attached_) {
        Detach(*c);
        c->body_ = nullptr;
        c->linked_ = false;
    }
    b.attached_.clear();
    ++linkVersion_;
    Rigidbody* last = bodies_.back();
    bodies_[b.index_] = last;
    last->index_ = b.index_;
    bodies_.pop_back();
    b.world_ = nullptr;
}

// ---- colliders in and out of the world

// The contact grid has already kept to layers that meet.
bool PhysicsWorld::PairAllowed(const Collider& a, const Collider& b) {
    if (!a.trigger_ && !b.trigger_) return false;
    return a.body_ != b.body_;  // not two static colliders, nor parts of one body
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    if (!c.live_) return;
    c.live_ = false;
    ++slots_[c.slot_].epoch;
    if (c.body_ && !c.trigger_) c.body_->shapeDirty_ = true;
    Detach(c);
}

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

void PhysicsWorld::PlaceCollider(Collider& c) {
    if (c.body_) {
        FreshenBody(*c.body_);
        const glm::vec3& bp = c.body_->physPos_;
        const glm::quat& br = c.body_->physRot_;
        c.pose_ = c.hasRel_ ? bp + br * c.relPos_ : bp;
        c.rot_ = c.hasRel_ ? br * c.relRot_ : br;
    }
    c.ws_ = WorldShape::Place(c.shape_, c.pose_, c.rot_);
    Bounds bb = ShapeBounds(c.ws_);
    c.tightMin_ = bb.min();
    c.tightMax_ = bb.max();
    if (c.gridHandle_ >= 0) contacts_->Move(c.gridHandle_, c.tightMin_, c.tightMax_);
    if (c.staticObject_) {
        c.staticObject_->setWorldTransform(Pose(c.ws_.center, c.ws_.rotation));
        dynamics_->updateSingleAabb(c.staticObject_.get());
    }
}

void PhysicsWorld::RebuildSolidShape(Collider& c) {
    if (c.solidShape_) retired_.push_back(std::move(c.solidShape_));
    const LocalShape& s = c.shape_;
    switch (s.type) {
        case ColliderType::Sphere:
            c.solidShape_ = std::make_unique<btSphereShape>(s.radius);
            break;
        case ColliderType::Capsule:
            c.solidShape_ = std::make_unique<btCapsuleShape>(s.radius, 2.f * s.halfSegment);
            break;
        case ColliderType::Box: {
            auto box = std::make_unique<btBoxShape>(Bt(s.halfExtents));
            float smallest = std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z});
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

void PhysicsWorld::SyncCollider(Collider& c) {
    bool want = !c.destroyed() && c.enabled_ && c.gameObject().activeInHierarchy();
    if (!want) {
        RemoveCollider(c);
        return;
    }
    Transform& t = c.transform();
    Rigidbody* body = c.body_;
    bool relinked = false;
    if (!c.linked_ || c.linkVersion_ != linkVersion_ || t.parent() != c.parentSeen_) {
        Link(c);
        body = c.GetComponentInParent<Rigidbody>();
        if (body && !body->realized_) body = nullptr;  // joins it once the body is in the world
        relinked = true;
    }
    bool trigger = c.isTrigger;
    int layer = c.gameObject().layer & 31;
    LocalShape shape = c.ScaledShape(t.lossyScale());
    // Most colliders stand still: nothing moved them, nor their body, and their settings are as before.
    const uint32_t version = t.version();
    if (!relinked && c.live_ && c.gridHandle_ >= 0 && version == c.syncedVersion_ && trigger == c.trigger_ &&
        layer == c.layer_ && shape == c.shape_ && (trigger || c.solidShape_) &&
        (!body || (!body->moved_ && (!c.hasRel_ || body->transform().version() == c.bodySyncedVersion_))))
        return;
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

// ---- bodies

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
    b.live_ = true;
    b.inBullet_ = true;
    ++objectCount_;
    rb.setUserIndex(kBodyObject);
    rb.setFriction(kFriction);
    rb.setUserIndex2(b.layer_);
    dynamics_->addRigidBody(&rb);
    if (b.kinematic_) rb.forceActivationState(DISABLE_DEACTIVATION);
    else rb.forceActivationState(ACTIVE_TAG);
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
    std::unique_ptr<btCompoundShape> old = std::move(b.compound_);
    btCollisionShape* shape = b.emptyShape_.get();
    if (count == 1 && !single->hasRel_ && single->shape_.center == glm::vec3(0.f)) {
        shape = single->solidShape_.get();
    } else if (count > 0) {
        b.compound_ = std::make_unique<btCompoundShape>(false, count);
        for (Collider* c : b.attached_) {
            if (c == leaving || !c->live_ || c->trigger_ || !c->solidShape_) continue;
            glm::quat r = c->hasRel_ ? c->relRot_ : glm::quat(1.f, 0.f, 0.f, 0.f);
            glm::vec3 p = (c->hasRel_ ? c->relPos_ : glm::vec3(0.f)) + r * c->shape_.center;
            b.compound_->addChildShape(Pose(p, r), c->solidShape_.get());
        }
        shape = b.compound_.get();
    }
    if (shape == b.shape_ && !old) return;
    bool wasLive = b.live_;
    RemoveBody(b);
    b.body_->setCollisionShape(shape);
    b.shape_ = shape;
    b.ApplyMassProps();
    if (wasLive) AddBody(b);
}

void PhysicsWorld::SyncBody(Rigidbody& b) {
    b.moved_ = false;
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
    btTransform pose = Pose(tp, tr);
    b.body_->setWorldTransform(pose);
    b.body_->setInterpolationWorldTransform(pose);
    b.lastPos_ = b.physPos_ = tp;
    b.lastRot_ = b.physRot_ = tr;
    b.Wake();
    b.moved_ = true;
}

void PhysicsWorld::SyncTransforms() {
    if (refilter_) RefilterAll();
    for (size_t i = 0; i < bodies_.size(); ++i) SyncBody(*bodies_[i]);
    for (size_t i = 0; i < colliders_.size(); ++i) SyncCollider(*colliders_[i]);
    for (size_t i = 0; i < bodies_.size(); ++i) {
        Rigidbody& b = *bodies_[i];
        if (b.shapeDirty_ && b.realized_) RebuildBodyShape(b);
    }
    retired_.clear();
}

void PhysicsWorld::RefilterAll() {
    refilter_ = false;
    // Contact pairs read the matrix every step; solid colliders re-enter the dynamics world.
    for (Collider* c : colliders_)
        if (c->staticObject_) {
            Detach(*c);
            Attach(*c);
        }
    for (Rigidbody* b : bodies_)
        if (b->live_) {
            RemoveBody(*b);
            AddBody(*b);
        }
    if (ground_) {
        dynamics_->removeCollisionObject(ground_.get());
        dynamics_->addCollisionObject(ground_.get());
        ground_->setActivationState(ISLAND_SLEEPING);
    }
}

// ---- the step

void PhysicsWorld::Step(float dt) {
    if (dispatching_) {
        Log::Error("[PhysicsWorld] a step was asked for from a contact callback; ignored");
        return;
    }
    SyncTransforms();
    for (Rigidbody* b : bodies_)
        if (b->live_ && !b->kinematic_) b->ApplyPendingTorque(dt);
    if (dt > 0.f) {
        // Bullet derives a kinematic body's velocity from its move in the step; the ones kept out of it get
        // theirs the same way, while they move and once more when they stop.
        for (Rigidbody* b : bodies_) {
            if (!b->live_ || b->inBullet_) continue;
            bool moving = b->hasMovePos_ || b->hasMoveRot_;
            if (moving || b->coasting_) b->body_->saveKinematicState(dt);
            b->coasting_ = moving;
        }
        dynamics_->stepSimulation(dt, 0, dt);
    }
    WriteBack();
    FindContacts();
    DispatchContacts();
}

void PhysicsWorld::WriteBack() {
    for (size_t i = 0; i < bodies_.size(); ++i) {
        Rigidbody& b = *bodies_[i];
        b.simulated_ = false;
        if (!b.live_) continue;
        bool pending = b.writePending_ || b.hasMovePos_ || b.hasMoveRot_;
        b.writePending_ = b.hasMovePos_ = b.hasMoveRot_ = false;
        if (b.kinematic_) {
            if (!pending) continue;  // it sits where its transform put it
        } else {
            b.ClampSpin();
            if (!pending && !b.body_->isActive()) continue;
            const btTransform& pose = b.body_->getWorldTransform();
            glm::vec3 p = Glm(pose.getOrigin());
            glm::quat r = Glm(pose.getRotation());
            if (!pending && p == b.physPos_ && SameQuat(r, b.physRot_)) continue;
            b.physPos_ = p;
            b.physRot_ = r;
            b.simulated_ = true;
        }
        Transform& t = b.transform();
        t.SetPosition(b.physPos_);
        t.SetRotation(b.physRot_);
        // Read back what the transform holds, so rounding through a parent is not taken for a move.
        b.lastPos_ = t.position();
        b.lastRot_ = t.rotation();
        b.seenVersion_ = t.version();
        b.moved_ = true;
    }
    // Kinematic bodies' colliders were placed at their new poses before the step.
    for (size_t i = 0; i < colliders_.size(); ++i) {
        Collider& c = *colliders_[i];
        if (c.gridHandle_ >= 0 && c.body_ && c.body_->simulated_) PlaceCollider(c);
    }
}

bool PhysicsWorld::PairLess(const ContactPair& x, const ContactPair& y) {
    if (x.aObj != y.aObj) return x.aObj < y.aObj;
    if (x.aSer != y.aSer) return x.aSer < y.aSer;
    if (x.bObj != y.bObj) return x.bObj < y.bObj;
    if (x.bSer != y.bSer) return x.bSer < y.bSer;
    if (x.aEpoch != y.aEpoch) return x.aEpoch < y.aEpoch;
    return x.bEpoch < y.bEpoch;
}

bool PhysicsWorld::ContactValid(uint32_t slot, uint32_t epoch) const {
    const Slot& s = slots_[slot];
    return s.collider && s.epoch == epoch && s.collider->live_ && !s.collider->destroyed();
}

void PhysicsWorld::FindContacts() {
    cur_.clear();
    contacts_->ForEachOverlap(layerMask_, [&](const Collider* a, const Collider* b) {
        if (!PairAllowed(*a, *b) || !ShapesOverlap(a->ws_, b->ws_)) return;
        if (Before(*b, *a)) std::swap(a, b);
        cur_.push_back({a->objectId_, a->serial_, b->objectId_, b->serial_, a->slot_, slots_[a->slot_].epoch, b->slot_,
                        slots_[b->slot_].epoch});
    });
    std::sort(cur_.begin(), cur_.end(), PairLess);

    enters_.clear();
    exits_.clear();
    size_t i = 0, j = 0;
    while (i < prev_.size() || j < cur_.size()) {
        if (j == cur_.size() || (i < prev_.size() && PairLess(prev_[i], cur_[j]))) {
            // Ended, unless a side left the world (disabled, deactivated, destroyed): that ends silently.
            const ContactPair& p = prev_[i++];
            if (ContactValid(p.aSlot, p.aEpoch) && ContactValid(p.bSlot, p.bEpoch)) exits_.push_back(p);
        } else if (i == prev_.size() || PairLess(cur_[j], prev_[i])) {
            enters_.push_back(cur_[j++]);
        } else {
            ++i;
            ++j;
        }
    }
    std::swap(prev_, cur_);
}

void PhysicsWorld::DispatchContacts() {
    // Callbacks may disable, destroy or create colliders; an event whose collider left the world
    // during an earlier callback is not sent.
    dispatching_ = true;
    Engine& engine = Engine::Get();
    for (const ContactPair& p : exits_) {
        if (!ContactValid(p.aSlot, p.aEpoch) || !ContactValid(p.bSlot, p.bEpoch)) continue;
        Collider& a = *slots_[p.aSlot].collider;
        Collider& b = *slots_[p.bSlot].collider;
        engine.SendTriggerExit(a, b);
        engine.SendTriggerExit(b, a);
    }
    for (const ContactPair& p : enters_) {
        if (!ContactValid(p.aSlot, p.aEpoch) || !ContactValid(p.bSlot, p.bEpoch)) continue;
        Collider& a = *slots_[p.aSlot].collider;
        Collider& b = *slots_[p.bSlot].collider;
        engine.SendTriggerEnter(a, b);
        engine.SendTriggerEnter(b, a);
    }
    dispatching_ = false;
}

void PhysicsWorld::OnSceneUnloaded() {
    std::erase_if(prev_, [&](const ContactPair& p) {
        return !ContactValid(p.aSlot, p.aEpoch) || !ContactValid(p.bSlot, p.bEpoch);
    });
    enters_.clear();
    exits_.clear();
}

// ---- queries

bool PhysicsWorld::Before(const Collider& a, const Collider& b) {
    if (a.objectId_ != b.objectId_) return a.objectId_ < b.objectId_;
    return a.serial_ < b.serial_;
}

namespace {

}  // namespace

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
    if (!(len > 0.f) || !(maxDistance >= 0.f)) return false;
    glm::vec3 dir = direction / len;
    float best = std::min(maxDistance, 1e7f);
    bool found = false;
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
    for (Collider* c : colliders_) {
        if (!c->live_ || c->destroyed() || !((layerMask >> c->layer_) & 1u) || (c->trigger_ && !includeTriggers)) continue;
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
        if (miss) continue;
        float t;
        glm::vec3 n;
        if (!RayHitsShape(c->ws_, origin, dir, best, t, n)) continue;
        if (found && (t > best || (t == best && bestCollider && Before(*bestCollider, *c)))) continue;
        best = t;
        found = true;
        bestCollider = c;
        hit = {origin + dir * t, n, t, c};
    }
    return found;
}
