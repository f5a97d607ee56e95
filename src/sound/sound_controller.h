#pragma once
// Plays the game's effects on two channels and its music on a third, as the saved switches allow.
//   SoundController::Instance()->Play(SoundEnum::UPGRADE_NEST, false);
#include <map>
#include <memory>
#include <vector>

#include "app/singleton.h"
#include "platform/audio/audio_source.h"
#include "platform/tween/tween.h"
#include "sound/sound_data.h"
#include "sound/sound_enum.h"

class SoundController : public Singleton<SoundController> {
public:
    Ref<AudioSource> EffectsSource;       // the first effect channel
    Ref<AudioSource> BackUpEffectSource;  // used while the first one is playing
    Ref<AudioSource> MusicSource;         // the scene gives it the background music
    float maximuBGMVolume = 0.25f;
    std::vector<SoundData> soundDatas;

    static constexpr float kDuckSeconds = 1.5f;  // unscaled: the duck ends even while the game is paused
    static constexpr float kFadeSeconds = 1.f;

    bool isBGMOn() const;
    bool isSFXOn() const;

    // Plays the table's row for `s` at its volume and pitch 1; nothing for a name not in the table.
    void Play(SoundEnum s, bool pauseBGM);
    // With pauseBGM the music pauses, then comes back from silence 1.5 s later.
    void Play(const std::shared_ptr<const AudioClip>& clip, bool pauseBGM, float volume, float pitch);

    void SwitchSFX();
    void SwitchBGM();  // the music starts or stops at once
    void PlayBGM(std::shared_ptr<const AudioClip> clip, bool skipFade);
    void PlayBGM();
    void UnMute();
    void StopBGM();
    void PauseBGM();   // only when music is on
    void ResumeBGM();  // only when music is on
    void PlayMusic(std::shared_ptr<const AudioClip> clip);  // whatever the setting

    void Start() override;

private:
    void SetMusicClip(std::shared_ptr<const AudioClip> clip);

    std::map<SoundEnum, SoundData> _dictSound;
};
