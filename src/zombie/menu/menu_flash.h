#pragma once
// The appearance of a short notice (the upgrade confirmation): each activation pops it in, holds it
// for `showSeconds` and fades it out, then deactivates its object. Reactivating plays it from the start.
#include "platform/core/coroutine.h"
#include "platform/core/object.h"
#include "platform/tween/tween.h"

class menuFlash : public Behaviour {
public:
    float showSeconds = 1.5f;  // real time: the notice does not wait on the game clock
    float fadeSeconds = 0.3f;

    void OnEnable() override;
    void OnDisable() override;

private:
    Coroutine Play();
    TweenHandle pop;
};
