/*
 * Turns a source's calls into operations on AudioSystem, which holds the voices and fades; the
 * source itself keeps only its settings and a warning flag. Starting a sound requires the source
 * to be active and enabled, while pausing, stopping and querying do not.
 */
#include "platform/audio/audio_source.h"

#include "platform/audio/audio_system.h"
#include "platform/core/log.h"

namespace {
// May give null; the callers then do nothing, or report false or 0.
AudioSystem* Sys() { return Engine::Get().FindSystem<AudioSystem>(); }
}  // namespace

bool AudioSource::CanPlay(const char* what) {
    if (isActiveAndEnabled()) return true;
    // The flag is never cleared, so a source warns once in its lifetime, whichever call came
    // first.
    if (!warnedInactive_) {
        warnedInactive_ = true;
        Log::Warning("[AudioSource] {} on '{}', which is inactive or disabled: not played", what, gameObject().name);
    }
    return false;
}

void AudioSource::Play() {
    if (!CanPlay("Play")) return;
    auto& sys = AudioSystem::Get();
    // Resumes the source's paused one-shots as well; its own clip then restarts from the beginning
    // in StartVoice.
    sys.PauseVoices(*this, false);
    sys.StartVoice(*this, clip, false, 1.f);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
    if (!oneShot) {
        Log::Warning("[AudioSource] PlayOneShot on '{}' without a clip", gameObject().name);
        return;
    }
    if (!CanPlay("PlayOneShot")) return;
    AudioSystem::Get().StartVoice(*this, std::move(oneShot), true, volumeScale);
}

void AudioSource::Pause() {
    if (auto* s = Sys()) s->PauseVoices(*this, true);
}

void AudioSource::UnPause() {
    if (auto* s = Sys()) s->PauseVoices(*this, false);
}

void AudioSource::Stop() {
    if (auto* s = Sys()) s->StopVoices(*this);
}

bool AudioSource::isPlaying() const {
    auto* s = Sys();
    return s && s->AnyPlaying(*this);
}

bool AudioSource::isPaused() const {
    auto* s = Sys();
    return s && s->AnyPaused(*this);
}

float AudioSource::time() const {
    auto* s = Sys();
    return s ? s->MainVoiceTime(*this) : 0.f;
}

void AudioSource::SetTime(float seconds) {
    if (auto* s = Sys()) s->SeekMainVoice(*this, seconds);
}

void AudioSource::FadeVolume(float to, float duration, bool unscaledTime, std::function<void()> onComplete) {
    AudioSystem::Get().FadeVolume(*this, to, duration, unscaledTime, std::move(onComplete));
}

void AudioSource::StopFade() {
    if (auto* s = Sys()) s->StopFade(*this);
}

bool AudioSource::isFading() const {
    auto* s = Sys();
    return s && s->IsFading(*this);
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

// Ends the voices but leaves a volume fade running; only OnDestroy drops that too.
void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
    Stop();
    StopFade();
}
