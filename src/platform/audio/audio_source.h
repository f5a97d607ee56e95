#pragma once
// A channel that plays clips: one clip of its own (Play, loop, time) and any number of one-shots
// layered over it. Volume, pitch and mute apply to everything the source plays, as they change.
#include <functional>
#include <memory>

#include "platform/audio/audio_clip.h"
#include "platform/core/object.h"

class AudioSource : public Behaviour {
public:
    std::shared_ptr<const AudioClip> clip;
    float volume = 1.f;  // 0 to 1
    float pitch = 1.f;   // playback rate, 0 to 3: 2 plays an octave up in half the time
    bool loop = false;
    bool mute = false;         // keeps playing, silently
    bool playOnAwake = false;  // plays `clip` every time the source becomes active

    void Play();
    // Layers `clip` over whatever plays, at volume x volumeScale; does not touch `clip` or `time`.
    void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1.f);
    void Pause();  // everything the source plays holds its place
    void UnPause();
    void Stop();  // everything, one-shots included; time goes back to 0

    // True while anything of it plays, one-shots included, and not paused.
    bool isPlaying() const;
    bool isPaused() const;
    // Seconds into its own clip; 0 when it is not playing that clip.
    float time() const;
    void SetTime(float seconds);

    // Fades `volume` to `to` over `duration` seconds of game time, or of real time with `unscaledTime`
    // (which runs on while the game is paused); replaces a running fade of this source.
    void FadeVolume(float to, float duration, bool unscaledTime = false, std::function<void()> onComplete = {});
    void StopFade();
    bool isFading() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool CanPlay(const char* what);
    bool warnedInactive_ = false;
};
