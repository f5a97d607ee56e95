#include "world/my_nest.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/tween/tween.h"
#include "platform/ui/particle_system.h"
#include "platform/ui/text_mesh_3d.h"
#include "sound/sound_controller.h"
#include "sound/vibration.h"

void MyNest::OnEnable() {
    if (!firstEnable_) return;
    firstEnable_ = false;
    quietAdd_ = true;  // the label's first fill is no delivery: no chime
    OnAddSugar();
    quietAdd_ = false;
}

void MyNest::OnAddSugar() {
    // The delivery chime, unless this delivery levelled the nest up and its fanfare just played.
    if (!quietAdd_ && lastPlaySound != Time::time)
        if (SoundController* sound = SoundController::Instance()) sound->Play(SoundEnum::DELIVERY, false);
    if (Time::time - lastVibrate > kFeedbackInterval) {
        Vibration::VibrateNope();
        lastVibrate = Time::time;
    }
    if (sugarNeed) sugarNeed->text = std::to_string(GetNextLevelSugarNeed());
}

void MyNest::OnUpgrade() {
    if (onLevelUp) onLevelUp(level);
    currentScale += kGrowthPerLevel;
    if (Time::time - lastPlaySound > kFeedbackInterval) {
        if (SoundController* sound = SoundController::Instance()) sound->Play(SoundEnum::UPGRADE_NEST, false);
        lastPlaySound = Time::time;
    }
    Transform& t = transform();
    Tween::KillTarget(&t, false);
    // Only the next upgrade changes the scale, and it kills this bounce first: the settle can take the
    // scale now. The tween ends unfinished with the nest's transform, so the plain pointer is never stale.
    Transform* bounced = &t;
    const float settle = currentScale;
    Tween::Scale(t, currentScale + kBounceScale, kBounceSeconds).OnComplete([bounced, settle] {
        Tween::Scale(*bounced, settle, kBounceSeconds);
    });
    PlayWinAnimEffect();
    if (levelText) levelText->Format("LV.{0}", level);
}

void MyNest::UpdateDebugText() {
    if (level == 0 && levelText) levelText->text.clear();
}

void MyNest::HideText() {
    if (sugarRequireUI) sugarRequireUI->SetActive(false);
}

void MyNest::PlayWinAnimEffect() {
    if (!winPS) return;
    winPS->gameObject().SetActive(true);
    winPS->Play();
}
