/*
 * Carries out a zombie's attack according to zombieNum. Types 0, 2, 3 and 4 strike when
 * zombie::OnTriggerEnter calls atkShow on contact, while type 1 does nothing there and shoots from
 * FixedUpdate. Damage goes to zombie::zombieHit together with the attacker's leader, which is how
 * a kill is credited to a horde.
 */
#include "zombie/horde/atk.h"

#include "platform/core/engine.h"
#include "zombie/core/game_time.h"
#include "platform/core/random.h"
#include "zombie/core/zombie_resources.h"
#include "zombie/core/zombie_world.h"
#include "zombie/horde/bullet.h"
#include "zombie/horde/zombie.h"

void atk::Hit(zombie& victim, float damage) {
    ZombieResources::Instantiate("FX/Corpse_hit", victim.transform().position());
    victim.zombieHit(damage, target.get());
}

void atk::atkShow(GameObject& targetAtk) {
    auto* v = targetAtk.GetComponent<zombie>();
    if (!v) return;
    switch (zombieNum) {
        case 0: Hit(*v, atkCount); break;
        case 1: break;  // the ranged type only shoots
        case 2:
            // About one contact in five sets it off. No roll is made while it lasts, so a second
            // Berserk coroutine cannot end the first one's state early.
            if (!kuangbaoDO && Random::Range(0, 100) < 20) {
                kuangbaoDO = true;
                transform().SetLocalScale(glm::vec3(1.5f));
                StartCoroutine(Berserk());
                if (GameObject* fx = ZombieResources::Instantiate(atkObj, transform().position())) {
                    fx->transform().SetParent(&transform());
                    kuangbaoFX.Reset(fx);
                }
            }
            // The contact that starts the berserk state already profits from it: an attack of 10
            // hits for 15.
            Hit(*v, kuangbaoDO ? atkCount * 1.5f : atkCount);
            break;
        case 3:
            if (Random::Range(0, 100) < 20) {
                if (GameObject* fx = ZombieResources::Instantiate(atkObj, transform().position()))
                    fx->transform().SetParent(&transform());
                if (auto* self = GetComponent<zombie>()) self->recoverSkill();
            }
            Hit(*v, atkCount);
            break;
        case 4: {
            const Transform* own = target.get();
            ZombieWorld::Get().zombies.Within(transform().position(), atkDistCircle, [&](zombie& z) {
                // The area hit picks its own victims around the attacker. Zombies without a leader
                // are passed over, which covers the fallen ones, and so is the attacker's own
                // horde.
                if (!z.target || z.target.get() == own) return;
                Hit(z, atkCount);
            });
            ZombieResources::Instantiate(atkObj, transform().position());
            break;
        }
        default: break;
    }
}

Coroutine atk::Berserk() {
    co_await WaitForSeconds{kuangbaoCD};
    kuangbaoDO = false;
    transform().SetLocalScale(glm::vec3(1.f));
    if (kuangbaoFX) Destroy(*kuangbaoFX);
}

void atk::FixedUpdate() {
    if (zombieNum != 1 || unAtk) return;
    if (!(GameNow() > timeTemp)) return;
    // Set before the search, so a try that finds nobody in range also waits out atkCdlong and the
    // search does not run every step.
    timeTemp = GameNow() + atkCdlong;
    GameObject* e = FindClosestEnemy();
    if (!e) return;
    const glm::vec3 d = e->transform().position() - transform().position();
    if (glm::length(d) >= atkDistLong) return;
    GameObject* shot = ZombieResources::Instantiate(atkObj, transform().position(), transform().rotation());
    if (!shot) return;
    if (auto* b = shot->GetComponent<bullet>()) {
        b->targetAtk.Reset(&e->transform());
        b->atkCount = atkCount;
        b->target = target;
    }
}

GameObject* atk::FindClosestEnemy() {
    const Transform* own = target.get();
    zombie* self = GetComponent<zombie>();
    zombie* best = ZombieWorld::Get().zombies.Nearest(
        transform().position(), std::numeric_limits<float>::infinity(), [&](zombie& z) {
            return &z != self && z.target.get() != own && !z.recoverDO && !z.dieDO;
        });
    if (best) closest.Reset(&best->gameObject());
    return closest.get();
}
