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

namespace {

// The dynamics world holds only bodies with a solid shape or in flight, static solids and the ground:
// sweep and prune over the playable volume serves that few.
std::unique_ptr<btBroadphaseInterface> MakeBroadphase() {
    // No raycast accelerator: it mirrors every move into a tree; queries scan the colliders instead.
    return std::make_unique<bt32BitAxisSweep3>(btVector3(-1024, -256, -1024), btVector3(1024, 768, 1024),
                                               static_cast<unsigned>(kMaxHandles), nullptr, true);
}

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
    simulated_.reserve(1024);
    slots_.reserve(2048);
    for (auto* v : {&enters_, &exits_}) v->reserve(1024);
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
