/*
 * Turns a shot once toward the zombie aimed at, then moves it straight ahead each frame until a
 * valid contact spends it. The shooter fills in target, targetAtk and atkCount after creating it,
 * and Start reads the aim.
 */
#include "zombie/horde/bullet.h"

#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "zombie/core/zombie_resources.h"
#include "zombie/horde/zombie.h"

void bullet::Start() {
    if (!targetAtk) return;
    glm::vec3 d = targetAtk->position() - transform().position();
    // Dropping the height keeps the flight level; the length check below avoids normalizing a zero
    // vector.
    d.y = 0;
    if (glm::dot(d, d) > 1e-8f) transform().SetRotation(Quat::LookRotation(glm::normalize(d)));
}

void bullet::Update() { transform().SetPosition(transform().position() + transform().forward() * speed * Time::deltaTime); }

void bullet::OnTriggerEnter(Collider& other) {
    if (spent_) return;  // one bullet hurts one zombie, even when it enters two in the same step
    GameObject& o = other.gameObject();
    if (o.destroyed() || !o.CompareTag("zombie")) return;
    auto* z = o.GetComponent<zombie>();
    if (!z || z->target.get() == target.get() || z->recoverDO) return;
    spent_ = true;
    z->zombieHit(atkCount, target.get());
    ZombieResources::Instantiate("FX/Corpse_hit", o.transform().position());
    Destroy(gameObject());
}
