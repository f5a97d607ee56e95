/*
 * Shows and hides a popup through its object's active state, and restarts the scale-in from zero
 * at each enabling, stopping any earlier tween.
 */
#include "ui/base_popup.h"

void BasePopup::Show() { gameObject().SetActive(true); }
void BasePopup::Hide() { gameObject().SetActive(false); }

void BasePopup::OnEnable() {
    Transform* content = scaleContent.get();
    if (!content) return;
    content->SetLocalScale(glm::vec3(0.f));
    scaleTween.Kill(false);
    scaleTween = Tween::Scale(*content, 1.f, kScaleInSeconds).SetEase(Ease::OutBack).SetUpdate(true);
}

void BasePopup::OnDestroy() { scaleTween.Kill(false); }
