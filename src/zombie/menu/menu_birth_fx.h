#pragma once
// Stand-in for the birth effect until the zombie game's own "FX/Birth_fx" is registered: a burst of
// particles on every spawn, back to the pool after `existTime`.
#include "platform/core/coroutine.h"
#include "platform/core/object.h"
#include "platform/pool/pool.h"

class menuBirthFx : public Behaviour, public IPoolable {
public:
    float existTime = 1.2f;

    void OnSpawned() override;

private:
    Coroutine Expire();
};
