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

// The contact grid has already kept to layers that meet.
bool PhysicsWorld::PairAllowed(const Collider& a, const Collider& b) {
    if (!a.trigger_ && !b.trigger_) return false;
    return a.body_ != b.body_;  // not two static colliders, nor parts of one body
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
    enters_.clear();
    exits_.clear();
    pairs_.BeginStep();
    contacts_->ForEachOverlap(layerMask_, [&](const Collider* a, const Collider* b) {
        if (!PairAllowed(*a, *b) || !ShapesOverlap(a->ws_, b->ws_)) return;
        if (Before(*b, *a)) std::swap(a, b);
        const ContactPair p{a->objectId_, a->serial_, b->objectId_, b->serial_, a->slot_, slots_[a->slot_].epoch,
                            b->slot_, slots_[b->slot_].epoch};
        if (pairs_.Mark(p)) enters_.push_back(p);
    });
    // Ended, unless a side left the world (disabled, deactivated, destroyed): that ends silently.
    pairs_.SweepUnmarked([&](const ContactPair& p) {
        if (ContactValid(p.aSlot, p.aEpoch) && ContactValid(p.bSlot, p.bEpoch)) exits_.push_back(p);
    });
    // Only the changes need the creation order.
    std::sort(enters_.begin(), enters_.end(), PairLess);
    std::sort(exits_.begin(), exits_.end(), PairLess);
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
    pairs_.RemoveIfNot([&](const ContactPair& p) { return ContactValid(p.aSlot, p.aEpoch) && ContactValid(p.bSlot, p.bEpoch); });
    enters_.clear();
    exits_.clear();
}
