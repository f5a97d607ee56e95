#pragma once
// The player's nest: the need and level labels, a bounce, particles, a sound and a vibration, and a
// chime on each delivery.
#include "world/nest.h"

class GameObject;
class ParticleSystem;
class TextMesh3D;

class MyNest : public Nest {
public:
    float lastPlaySound = 0;          // game time of the last level-up sound
    float lastVibrate = 0;            // game time of the last delivery vibration
    Ref<TextMesh3D> sugarNeed;        // sugar still needed for the next level
    Ref<TextMesh3D> levelText;        // "LV.{0}"
    Ref<GameObject> sugarRequireUI;
    Ref<ParticleSystem> winPS;

    static constexpr float kFeedbackInterval = 2.f;
    static constexpr float kBounceScale = 0.4f;
    static constexpr float kBounceSeconds = 0.25f;

    void OnEnable() override;
    void OnAddSugar() override;
    void OnUpgrade() override;
    void UpdateDebugText() override;

    void HideText();
    void PlayWinAnimEffect();

private:
    bool firstEnable_ = true;
    bool quietAdd_ = false;
};
