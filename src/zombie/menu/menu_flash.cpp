/*
 * OnEnable resets alpha and scale because the previous run ended faded out, and Play finishes by
 * deactivating the object.
 */
#include "zombie/menu/menu_flash.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/ui/canvas.h"

void menuFlash::OnEnable() {
    auto* group = GetComponent<CanvasGroup>();
    if (!group) group = &gameObject().AddComponent<CanvasGroup>();
    group->alpha = 1;
    transform().SetLocalScale(glm::vec3(0.7f));
    pop.Kill(false);
    pop = Tween::Scale(transform(), 1.f, 0.2f).SetEase(Ease::OutBack).SetUpdate(true);
    StartCoroutine(Play());
}

void menuFlash::OnDisable() { pop.Kill(false); }

Coroutine menuFlash::Play() {
    co_await WaitForSecondsRealtime{showSeconds};
    if (auto* group = GetComponent<CanvasGroup>()) {
        const float steps = fadeSeconds > 0 ? fadeSeconds : 0;
        // With no fade time the loop is skipped, so nothing is divided by zero. The minimum step
        // of 1/120 s ends the fade even if frames report no elapsed time.
        for (float t = 0; t < steps; t += std::max(Time::unscaledDeltaTime, 1.f / 120.f)) {
            group->alpha = 1.f - t / steps;
            co_await NextFrame{};
        }
    }
    gameObject().SetActive(false);
}
