#pragma once
// The physics world: Bullet dynamics for rigid bodies and a contact broadphase for trigger pairs.
// Each step: sync moved transforms, step the dynamics, write dynamic poses back, find the trigger
// pairs whose shapes really overlap (exact tests, touching included), and tell both objects of each
// pair that began or stopped overlapping: exits first, then enters, pairs in creation order, the
// older object first. A pair needs a trigger on one side and a Rigidbody on at least one side.
// A collider that is disabled, deactivated or destroyed ends its pairs silently; if that happens
// inside a callback, the step's remaining events for it are dropped.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/physics/contact_pairs.h"

class Collider;
class ContactGrid;
class Rigidbody;
class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btBoxShape;
class btCollisionObject;
class btCollisionShape;

constexpr uint32_t kAllLayers = 0xffffffffu;

struct RaycastHit {
    glm::vec3 point{0.f};
    glm::vec3 normal{0.f, 1.f, 0.f};
    float distance = 0.f;
    Collider* collider = nullptr;  // none when the ground was hit
};

class PhysicsWorld : public EngineSystem {
public:
    static PhysicsWorld& Get();

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    glm::vec3 gravity() const { return gravity_; }
    void SetGravity(const glm::vec3& g);

    // A static ground whose top is at y = height (4 km wide) that every dynamic body lands on,
    // whatever its layer; it is no collider and touches no trigger. A body needs a solid collider to
    // land: triggers pass through everything.
    void EnsureGround(float height = 0.f);
    bool hasGround() const { return ground_ != nullptr; }
    float groundHeight() const { return groundHeight_; }

    // Layer collision matrix (layers 0..31), for solid contacts and trigger pairs alike. The world
    // holds at most 16383 colliders (and as many bodies); more are left out with an error.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;

    // Colliders touching the sphere, in creation order.
    std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius, uint32_t layerMask = kAllLayers,
                                         bool includeTriggers = true);
    // Same, into a caller's vector (cleared first); returns the count.
    int OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out,
                      uint32_t layerMask = kAllLayers, bool includeTriggers = true);
    // Nearest hit among colliders and the ground. Queries see the world as of the last step (or the
    // last SyncTransforms): colliders added or moved since are not there yet.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                 float maxDistance = std::numeric_limits<float>::infinity(), uint32_t layerMask = kAllLayers,
                 bool includeTriggers = false);

    // One step of dt seconds and its contact dispatch; the engine calls it after each FixedUpdate pass.
    void Step(float dt);
    // Brings moved transforms, new colliders and changed shapes into the world (queries do it too).
    void SyncTransforms();

    // Trigger pairs overlapping after the last step.
    size_t contactCount() const { return pairs_.size(); }
    size_t colliderCount() const { return colliders_.size(); }

    void OnFixedStep(float dt) override { Step(dt); }
    void OnSceneUnloaded() override;

private:
    friend class Collider;
    friend class Rigidbody;
    struct BodyFilter;

    struct Slot {
        Collider* collider = nullptr;
        uint32_t epoch = 0;  // bumped whenever the collider leaves the world
    };
    // A bit per registry entry, set for the entries the sync and the step visit, in registry order. An
    // entry leaves once it is out of the world because its object is inactive or it is disabled (a pool's
    // idle objects), and comes back when that changes, so idle objects cost the steps nothing.
    class VisitMask {
    public:
        void Grow(size_t n) {
            if (words_.size() * 64 < n) words_.resize(std::max(2 * words_.size(), (n + 63) / 64), 0);
        }
        void Set(size_t i) { words_[i >> 6] |= uint64_t{1} << (i & 63); }
        void Clear(size_t i) { words_[i >> 6] &= ~(uint64_t{1} << (i & 63)); }
        bool Test(size_t i) const { return (words_[i >> 6] >> (i & 63)) & 1u; }
        // The entry at `from` takes the place `to` (a swap-removal from the registry).
        void Move(size_t from, size_t to) {
            if (Test(from)) Set(to);
            else Clear(to);
            Clear(from);
        }
        // f may clear bits, not set them.
        template <class F> void ForEach(F&& f) const {
            for (size_t w = 0; w < words_.size(); ++w)
                for (uint64_t bits = words_[w]; bits; bits &= bits - 1)
                    f(w * 64 + static_cast<size_t>(std::countr_zero(bits)));
        }

    private:
        std::vector<uint64_t> words_;
    };
    static bool PairLess(const ContactPair& x, const ContactPair& y);
    static bool Before(const Collider& a, const Collider& b);  // creation order

    void Register(Collider& c);
    void Unregister(Collider& c);
    void Register(Rigidbody& b);
    void Unregister(Rigidbody& b);

    void SyncBody(Rigidbody& b);
    void Revisit(const Collider& c);  // back from idle: enabled or activated
    void Revisit(const Rigidbody& b);
    void FreshenBody(Rigidbody& b);    // takes up a move of its transform the last step left unread
    void ReadTransform(Rigidbody& b);  // teleports the body if the game moved its transform
    static bool AnyColliderWanted(const Rigidbody& b);
    void SyncCollider(Collider& c);
    void Link(Collider& c);
    static void SetBody(Collider& c, Rigidbody* body);
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);  // leaves the world; its pairs end silently
    void Detach(Collider& c);          // drops its Bullet objects, keeps its pairs
    void Attach(Collider& c);
    void AddBody(Rigidbody& b);
    void RemoveBody(Rigidbody& b);
    void RebuildBodyShape(Rigidbody& b, const Collider* leaving = nullptr);
    void RebuildSolidShape(Collider& c);
    void PlaceCollider(Collider& c);  // world shape, broadphase bounds and static object from pose_
    void WriteBack();
    void FindContacts();
    void DispatchContacts();
    void RefilterAll();
    static bool PairAllowed(const Collider& a, const Collider& b);
    bool LayersCollide(int a, int b) const { return (layerMask_[static_cast<size_t>(a & 31)] >> (b & 31)) & 1u; }
    bool ContactValid(uint32_t slot, uint32_t epoch) const;

    glm::vec3 gravity_{0.f, -9.81f, 0.f};
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
    std::unique_ptr<BodyFilter> bodyFilter_;
    std::unique_ptr<ContactGrid> contacts_;  // trigger contacts and overlap queries
    std::unique_ptr<btBoxShape> groundShape_;
    std::unique_ptr<btCollisionObject> ground_;
    float groundHeight_ = 0.f;

    std::array<uint32_t, 32> layerMask_;
    bool refilter_ = false;
    uint32_t linkVersion_ = 1;
    uint64_t nextSerial_ = 1;

    std::vector<Collider*> colliders_;
    std::vector<Rigidbody*> bodies_;
    VisitMask colliderVisits_, bodyVisits_;
    std::vector<Rigidbody*> simulated_;  // the bodies the last step moved, in registry order
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<std::unique_ptr<btCollisionShape>> retired_;  // freed once no body refers to them

    // The pairs overlapping after the last step, and this step's changes in dispatch order.
    ContactPairSet pairs_;
    std::vector<ContactPair> enters_, exits_;
    bool dispatching_ = false;
    int proxyCount_ = 0;   // colliders in the contact grid
    int objectCount_ = 0;  // Bullet objects in the dynamics world
    bool overfull_ = false;
};
