#pragma once
// One sugar cube: collectable on the map, carried on an ant's back, thrown into a nest, then handed
// back to the sugar field after its despawn delay.
#include "platform/core/coroutine.h"
#include "platform/core/object.h"

class BoxCollider;
class Rigidbody;

class Sugar : public Behaviour {
public:
    Ref<GameObject> shadow;            // shown exactly while collectable
    bool canCollect = true;
    float height = 0.1f;               // how much it raises a carrier's stack
    int score = 1;                     // sugar units; also the size its template is catalogued under
    Ref<Rigidbody> _rigidbody;         // created on first need
    Ref<BoxCollider> _collisionCollider;  // enabled exactly while collectable
    float counterDespawn = 0;
    float despawnDelay = 2.f;
    bool triggerSpawn = false;         // the hand-back countdown runs
    bool isReady = false;              // 1 s after the object is first enabled, for good

    static constexpr float kReadyDelay = 1.f;

    // Adds a rigid body with the engine's defaults the first time.
    Rigidbody& GetRigidBody();
    void Reset();
    void SetCanCollect(bool collect);
    // Launches the cube on a ballistic arc that lands on the target's horizontal position.
    void JumpTowardPoint(Transform& target);
    // Starts (or restarts) the hand-back countdown.
    void Despawn();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    ~Sugar() override;

    // The cubes enabled in the scene, whatever their state; the order is stable but not creation order.
    static const std::vector<Sugar*>& Enabled() { return Registry(); }
    // Room in that list for `cubes` enabled at once.
    static void ReserveEnabled(size_t cubes) { Registry().reserve(cubes); }

private:
    Coroutine BecomeReady();
    static std::vector<Sugar*>& Registry();
    void Unlist();
    bool readyPending_ = false;
    int listed_ = -1;  // index in the registry while enabled
};
