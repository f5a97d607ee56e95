#pragma once
// The small feedback of play for the player's own team, behind the effects and vibration switches: a
// pop of sugar dust and a soft sound on each cube picked up, a knock and a bounce of the "full" tag when
// the whole team carries all it can, a chirp for a recruit and a swish for a theft won or suffered.
// It only watches: it reads the leader's figures after each frame's play and listens to the match
// events, and changes nothing the match reads.
#include <vector>

#include "content/faction.h"
#include "platform/core/object.h"
#include "sound/sound_enum.h"

class MyMainAnt;
class ParticleSystem;

class PlayFeedback : public Behaviour {
public:
    Ref<ParticleSystem> pickUpDust;  // emits where a cube is taken up

    // Sounds of one kind closer together than this play once (a stack of cubes in one sweep, a theft
    // every few frames); a pop of dust still marks each.
    static constexpr float kPickUpSoundGap = 0.07f;
    static constexpr float kTheftSoundGap = 0.3f;
    static constexpr int kDustPerCube = 7;

    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // The builder's part: the behaviour and its dust, under `parent` (a canvas or the scene root).
    static PlayFeedback& Build(Transform* parent);

private:
    void Bind();
    void OnTheft(Faction from, Faction to, int units);
    void OnRecruit(Faction team);
    static void PlaySound(SoundEnum sound, float& lastTime, float gap);

    Ref<MyMainAnt> leader_;
    std::vector<int> seen_;  // the leader's and each listed follower's load at the last look
    bool wasFull_ = false;
    int stolenIn_ = 0;       // units that came in by theft since the last look: not picked up
    float lastPickUp_ = -1e9f, lastTheft_ = -1e9f, lastRecruit_ = -1e9f, lastFull_ = -1e9f;
};
