/*
 * Clears what the previous use left before replaying the particles, then times the object's own
 * return.
 */
#include "zombie/menu/menu_birth_fx.h"

#include "platform/ui/particle_system.h"

void menuBirthFx::OnSpawned() {
    if (auto* ps = GetComponent<ParticleSystem>()) {
        ps->Clear();
        ps->Play();
    }
    StartCoroutine(Expire());
}

Coroutine menuBirthFx::Expire() {
    co_await WaitForSeconds{existTime};
    Pool::Get().Despawn(gameObject());
}
