/*
 * Keeps a cube's collider, shadow and rigid body in step with its collectable state, and keeps a
 * static list of the enabled cubes. OnEnable lists the cube and starts the readiness wait; after
 * that, a trigger contact offers it to a carrier, and a successful AddSugar makes it
 * uncollectable. JumpTowardPoint frees the body for a throw, Despawn starts the countdown that
 * Update runs, and SugarGenerator later calls Reset to make the cube collectable again.
 */
#include "world/sugar.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "world/sugar_carrier.h"
#include "world/sugar_generator.h"

namespace {
constexpr float kThrowDegToRad = 0.017453292f;
}

Rigidbody& Sugar::GetRigidBody() {
    if (!_rigidbody) _rigidbody.Reset(&gameObject().AddComponent<Rigidbody>());
    return *_rigidbody;
}

void Sugar::Reset() {
    SetCanCollect(true);
    int yaw = Random::Range(-180, 180);
    transform().SetRotation(Quat::Euler(0.f, static_cast<float>(yaw), 0.f));
}

void Sugar::SetCanCollect(bool collect) {
    canCollect = collect;
    // Kinematic for either value: a pick-up and a reset both end a throw, and only JumpTowardPoint
    // lets physics move the cube.
    GetRigidBody().SetIsKinematic(true);
    if (_collisionCollider) _collisionCollider->SetEnabled(collect);
    if (shadow) shadow->SetActive(collect);
}

std::vector<Sugar*>& Sugar::Registry() {
    static std::vector<Sugar*> enabled;
    return enabled;
}

// Moves the last entry into the freed slot: unlisting A from [A, B, C] leaves [C, B]. Code that
// disables cubes while walking Enabled() has entries move under it. listed_ is cleared last
// because this cube may itself be the last entry.
void Sugar::Unlist() {
    if (listed_ < 0) return;
    std::vector<Sugar*>& r = Registry();
    Sugar* last = r.back();
    r[static_cast<size_t>(listed_)] = last;
    last->listed_ = listed_;
    r.pop_back();
    listed_ = -1;
}

Sugar::~Sugar() { Unlist(); }

void Sugar::OnEnable() {
    if (listed_ < 0) {
        std::vector<Sugar*>& r = Registry();
        // Cubes come and go by the hundred: grow the list in large steps, not one doubling at a time.
        if (r.size() == r.capacity()) r.reserve(std::max<size_t>(1024, 2 * r.capacity()));
        listed_ = static_cast<int>(r.size());
        r.push_back(this);
    }
    // Readiness comes once per object; a wait cut short by deactivation resumes at the next enable.
    if (isReady || readyPending_) return;
    readyPending_ = true;
    StartCoroutine(BecomeReady());
}

void Sugar::OnDisable() {
    Unlist();
    // The next enable then starts a new wait of the full kReadyDelay.
    if (!isReady) readyPending_ = false;
}

Coroutine Sugar::BecomeReady() {
    co_await WaitForSeconds{kReadyDelay};
    isReady = true;
    readyPending_ = false;
}

void Sugar::OnTriggerEnter(Collider& other) {
    if (!isReady) return;
    SugarCarrier* ant = other.gameObject().GetComponent<SugarCarrier>();
    if (!ant) return;
    if (ant->AddSugar(*this, false)) SetCanCollect(false);
}

void Sugar::JumpTowardPoint(Transform& target) {
    Rigidbody& rb = GetRigidBody();
    rb.SetIsKinematic(false);

    glm::vec3 p = target.position();
    glm::vec3 s = transform().position();
    float g = glm::length(PhysicsWorld::Get().gravity());
    float angle = static_cast<float>(Random::Range(70, 80)) * kThrowDegToRad;

    glm::vec3 planarTarget(p.x, 0.f, p.z);
    glm::vec3 planarPosition(s.x, 0.f, s.z);
    float distance = glm::length(planarTarget - planarPosition);
    float yOffset = s.y - p.y;

    // Solves the arc for its launch speed: 3 units away on the level, at 75 degrees and gravity
    // 9.81, gives about 7.7, of which 7.4 is upward. A target higher than distance * tan(angle)
    // makes the speed NaN, and the finite check below then skips the push.
    float speed = (1.f / std::cos(angle)) *
                  std::sqrt((0.5f * g * distance * distance) / (distance * std::tan(angle) + yOffset));
    glm::vec3 velocity(0.f, speed * std::sin(angle), speed * std::cos(angle));

    // Heading about the up axis, signed by which side of the forward axis the target lies.
    glm::vec3 flat = planarTarget - planarPosition;
    float heading = 0.f;
    if (glm::length(flat) > 0.f) {
        float c = glm::clamp(glm::dot(glm::vec3(0, 0, 1), glm::normalize(flat)), -1.f, 1.f);
        // acos gives only 0 to 180 degrees, so the side comes from x: a target straight along -x
        // yields -90.
        heading = glm::degrees(std::acos(c)) * (p.x > s.x ? 1.f : -1.f);
    }
    glm::vec3 finalVelocity = glm::angleAxis(glm::radians(heading), glm::vec3(0, 1, 0)) * velocity;

    glm::vec3 force = finalVelocity * rb.mass();
    if (force == glm::vec3(0.f)) return;
    if (!std::isfinite(force.x) || !std::isfinite(force.y) || !std::isfinite(force.z)) return;
    rb.AddForce(force, ForceMode::Impulse);
    int tx = Random::Range(-180, 180);
    int ty = Random::Range(-180, 180);
    int tz = Random::Range(-180, 180);
    rb.AddTorque(glm::vec3(static_cast<float>(tx), static_cast<float>(ty), static_cast<float>(tz)));
}

void Sugar::Despawn() {
    triggerSpawn = true;
    counterDespawn = 0.f;
}

void Sugar::Update() {
    if (!triggerSpawn) return;
    counterDespawn += Time::deltaTime;
    if (counterDespawn > despawnDelay) {
        if (SugarGenerator* gen = SugarGenerator::Instance()) gen->Despawn(this);
        triggerSpawn = false;
        counterDespawn = 0.f;
    }
}
