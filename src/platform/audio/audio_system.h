#pragma once
// Audio playback. The state of every voice (what plays, where it is, paused or not) lives here on
// the main thread and advances with real frame time, with or without a device, so headless runs and
// tests see exactly what a windowed run plays. With an SDL device open, the same voices are mirrored
// to the mixer in the device callback through a lock-free command queue.
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/core/engine.h"

class AudioSource;

class AudioSystem : public EngineSystem {
public:
    static constexpr int kVoices = AudioMixer::kVoices;

    AudioSystem();
    ~AudioSystem() override;
    static AudioSystem& Get() { return Engine::Get().System<AudioSystem>(); }

    // Opens the default output device (44.1 kHz stereo float); false, staying silent, when there is
    // none. Safe to call again.
    bool OpenDevice();
    void CloseDevice();
    bool hasDevice() const { return device_ != 0; }

    float masterVolume = 1.f;
    // The application was sent to the background: nothing advances and the device goes quiet.
    void SetPaused(bool paused);
    bool paused() const { return paused_; }

    // ---- used by AudioSource
    void StartVoice(AudioSource& source, std::shared_ptr<const AudioClip> clip, bool oneShot, float volumeScale);
    void StopVoices(const AudioSource& source);
    void PauseVoices(const AudioSource& source, bool pause);
    bool AnyPlaying(const AudioSource& source) const;
    bool AnyPaused(const AudioSource& source) const;
    float MainVoiceTime(const AudioSource& source) const;
    void SeekMainVoice(const AudioSource& source, float seconds);

    void FadeVolume(AudioSource& source, float to, float duration, bool unscaledTime, std::function<void()> onComplete);
    void StopFade(const AudioSource& source);
    bool IsFading(const AudioSource& source) const;

    int activeVoiceCount() const;

    // ---- engine hooks
    void OnInput() override;       // voices advance by the real time since the last frame
    void OnUpdate() override;      // fades step after Update
    void OnEndOfFrame() override;  // this frame's volume, pitch and loop changes reach the mixer

    // Test hook: the mixer the device would run, fed the same commands when mirroring is on.
    AudioMixer& mixer() { return *mixer_; }
    void SetMirrorWithoutDevice(bool mirror) { mirrorWithoutDevice_ = mirror; }

private:
    struct Voice {
        bool active = false, paused = false, oneShot = false;
        bool waiting = false;  // its clip is still being made: held at the start, not yet with the mixer
        Ref<AudioSource> owner;
        std::shared_ptr<const AudioClip> clip;
        double position = 0;  // frames into the clip
        float volumeScale = 1.f;
        uint64_t serial = 0;  // start order: the oldest one-shot gives way when every voice is taken
        float sentGain = -1.f, sentPitch = -1.f;
        bool sentLoop = false;
    };
    struct Fade {
        Ref<AudioSource> source;
        float from = 0, to = 0, duration = 0, elapsed = 0;
        bool unscaled = false;
        std::function<void()> onComplete;
    };

    bool mirroring() const { return device_ != 0 || mirrorWithoutDevice_; }
    int FreeSlot();
    void End(int slot, bool stopMixer);
    void Send(AudioMixer::Command c);
    void FlushCommands();
    void ReleaseFinishedClips();
    void SyncParams(int slot);
    void Mirror(int slot);  // hands a started voice to the mixer
    static float Gain(const AudioSource& s, float scale);
    static float Pitch(const AudioSource& s);
    static void Callback(void* self, uint8_t* stream, int len);

    std::array<Voice, kVoices> voices_{};
    // The clip the mixer may still be reading in each slot, and the last command sent for that slot.
    std::array<std::shared_ptr<const AudioClip>, kVoices> mixerClips_{};
    std::array<uint64_t, kVoices> lastSeq_{};
    std::vector<AudioMixer::Command> overflow_;
    std::vector<std::pair<uint64_t, std::shared_ptr<const AudioClip>>> retired_;  // freed once consumed
    std::vector<Fade> fades_;
    std::unique_ptr<AudioMixer> mixer_;
    uint64_t nextSeq_ = 1;
    uint64_t nextSerial_ = 1;
    uint32_t device_ = 0;
    bool paused_ = false;
    bool mirrorWithoutDevice_ = false;
    bool sdlAudioInit_ = false;
};
