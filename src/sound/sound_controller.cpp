/*
 * Routes effects and music to three audio sources. Start turns the soundDatas rows into a map; a
 * named effect is looked up there and passed to the general Play, which picks a channel and can
 * hold the music back for a while. New music fades the old out or replaces it at once, both
 * through SetMusicClip. Callbacks that run later hold a Ref, since the controller may be gone by
 * then.
 */
#include "sound/sound_controller.h"

#include "app/save_data.h"
#include "platform/core/log.h"
#include "sound/sound_settings.h"

bool SoundController::isBGMOn() const { return SoundSettings::IsBgmOn(); }
bool SoundController::isSFXOn() const { return SoundSettings::IsSfxOn(); }

void SoundController::Start() {
    if (!isBGMOn() && MusicSource) MusicSource->Stop();
    _dictSound.clear();
    // A name listed twice keeps its last row, and rows added to soundDatas after this are not
    // seen.
    for (const SoundData& row : soundDatas) _dictSound[row.name] = row;
}

void SoundController::Play(SoundEnum s, bool pauseBGM) {
    auto it = _dictSound.find(s);
    if (it == _dictSound.end()) return;
    const SoundData& row = it->second;
    // Only -1 is turned into full volume; 0 is passed on as silence.
    Play(row.sound, pauseBGM, row.volume == -1.f ? 1.f : row.volume, 1.f);
}

void SoundController::Play(const std::shared_ptr<const AudioClip>& clip, bool pauseBGM, float volume, float pitch) {
    if (!isSFXOn()) return;
    AudioSource* first = EffectsSource.get();
    // The backup stands in for a busy first channel, not for a missing one: without a first
    // channel the sound is skipped with a warning.
    AudioSource* channel = first && first->isPlaying() ? BackUpEffectSource.get() : first;
    if (!channel) {
        Log::Warning("[SoundController] no effect channel to play {} on", clip ? clip->name() : "a sound");
        return;
    }
    channel->volume = volume;
    channel->pitch = pitch;
    channel->PlayOneShot(clip);
    if (!pauseBGM || !MusicSource) return;
    MusicSource->Pause();
    Ref<SoundController> self(this);
    // With the default volume, the music resumes at 0 after 1.5 s and is back at 0.25 after 2.5 s.
    Tween::DelayedCall(
        kDuckSeconds,
        [self] {
            SoundController* sc = self.get();
            AudioSource* music = sc ? sc->MusicSource.get() : nullptr;
            if (!music) return;
            // Silenced before it resumes, or the old volume would be heard until the fade takes
            // hold.
            music->volume = 0.f;
            music->UnPause();
            music->FadeVolume(sc->maximuBGMVolume, kFadeSeconds, /*unscaledTime=*/true);
        },
        /*ignoreTimeScale=*/true);
}

void SoundController::SwitchSFX() {
    // Play reads the switch when a sound is requested, so effects already sounding are not cut
    // off.
    if (SettingData* s = SoundSettings::Saved()) s->isSfxOn = !s->isSfxOn;
    else Log::Warning("[SoundController] no save record: the effects switch is not kept");
}

void SoundController::SwitchBGM() {
    SettingData* s = SoundSettings::Saved();
    if (!s) {
        Log::Warning("[SoundController] no save record: the music switch is not kept");
        return;
    }
    s->isBgmOn = !s->isBgmOn;
    if (!MusicSource) return;
    if (s->isBgmOn) MusicSource->Play();
    else MusicSource->Stop();
}

void SoundController::SetMusicClip(std::shared_ptr<const AudioClip> clip) {
    AudioSource* music = MusicSource.get();
    if (!music) return;
    // PlayBGM's fade-out leaves the source at 0, so the volume has to be restored before the new
    // clip plays.
    music->volume = maximuBGMVolume;
    music->clip = std::move(clip);
    // With music off the clip is still put in place, ready for SwitchBGM to start it.
    if (isBGMOn()) music->Play();
}

void SoundController::PlayBGM(std::shared_ptr<const AudioClip> clip, bool skipFade) {
    if (!MusicSource) return;
    if (skipFade) {
        SetMusicClip(std::move(clip));
        return;
    }
    Ref<SoundController> self(this);
    // The clip changes only once the old one has faded to silence. Unlike the fade after an
    // effect, this one does not run on unscaled time.
    MusicSource->FadeVolume(0.f, kFadeSeconds, false, [self, clip] {
        if (SoundController* sc = self.get()) sc->SetMusicClip(clip);
    });
}

void SoundController::PlayBGM() {
    if (MusicSource) MusicSource->Play();
}

void SoundController::UnMute() { PlayBGM(); }

void SoundController::StopBGM() {
    if (MusicSource) MusicSource->Stop();
}

void SoundController::PauseBGM() {
    if (isBGMOn() && MusicSource) MusicSource->Pause();
}

void SoundController::ResumeBGM() {
    if (isBGMOn() && MusicSource) MusicSource->UnPause();
}

void SoundController::PlayMusic(std::shared_ptr<const AudioClip> clip) {
    if (!MusicSource) return;
    // Leaves the volume as it is and does not ask the music switch, unlike SetMusicClip.
    MusicSource->clip = std::move(clip);
    MusicSource->Play();
}
