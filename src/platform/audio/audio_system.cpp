/*
 * Keeps a table of voices on the game side and mirrors it into the mixer by commands. The table
 * advances by frame time, so positions and endings work even with no device. OnInput moves voices
 * on, starts those whose clips have become ready and frees clips the mixer is done with; OnUpdate
 * runs fades; OnEndOfFrame sends changed settings. Since the mixer holds raw sample pointers,
 * `mixerClips_` and `retired_` own the clips until its progress shows that they are no longer
 * read.
 */
#include "platform/audio/audio_system.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/core/log.h"

namespace {
constexpr int kDeviceRate = 44100;
constexpr int kDeviceBufferFrames = 512;  // about 12 ms
}  // namespace

AudioSystem::AudioSystem() : mixer_(std::make_unique<AudioMixer>(kDeviceRate)) { overflow_.reserve(64); }

AudioSystem::~AudioSystem() { CloseDevice(); }

// ---- the device

void AudioSystem::Callback(void* self, uint8_t* stream, int len) {
    auto* mixer = static_cast<AudioMixer*>(self);
    // `len` is in bytes and a stereo float frame takes 8, so 4096 bytes are 512 frames.
    mixer->Render(reinterpret_cast<float*>(stream),
                  len / static_cast<int>(sizeof(float) * AudioMixer::kOutputChannels));
}

bool AudioSystem::OpenDevice() {
    if (device_) return true;
    if (!sdlAudioInit_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Warning("[AudioSystem] no audio ({}); playing silently", SDL_GetError());
            return false;
        }
        sdlAudioInit_ = true;
    }
    SDL_AudioSpec want{};
    want.freq = kDeviceRate;
    want.format = AUDIO_F32SYS;
    want.channels = AudioMixer::kOutputChannels;
    want.samples = kDeviceBufferFrames;
    want.callback = &AudioSystem::Callback;
    // The callback keeps this raw pointer, so `mixer_` must not be replaced while the device is
    // open.
    want.userdata = mixer_.get();
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the hardware wants.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        Log::Warning("[AudioSystem] no audio device ({}); playing silently", SDL_GetError());
        // Undone so that a later call starts again from the beginning.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudioInit_ = false;
        return false;
    }
    // Voices already playing join the device where they are now.
    for (int slot = 0; slot < kVoices; ++slot) {
        Voice& v = voices_[static_cast<size_t>(slot)];
        // A waiting voice is left out because reading its samples here would block until they were
        // made; OnInput mirrors it once they are ready.
        if (!v.active || v.waiting || !v.owner) continue;
        mixerClips_[static_cast<size_t>(slot)] = v.clip;
        AudioMixer::Command c;
        c.op = AudioMixer::Command::Op::Start;
        c.slot = static_cast<uint16_t>(slot);
        c.data = v.clip->samples().data();
        c.frames = static_cast<uint32_t>(v.clip->frames());
        c.channels = static_cast<uint8_t>(v.clip->channels());
        c.frequency = v.clip->frequency();
        c.position = v.position;
        c.gain = v.sentGain = Gain(*v.owner, v.volumeScale);
        c.pitch = v.sentPitch = Pitch(*v.owner);
        c.loop = v.sentLoop = !v.oneShot && v.owner->loop;
        Send(c);
        if (v.paused) {
            c.op = AudioMixer::Command::Op::Pause;
            Send(c);
        }
    }
    FlushCommands();
    // SDL opens a device paused, so the commands above are queued before the first callback runs.
    SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
    Log::Info("[AudioSystem] audio device open: {} Hz, {} channels, {} frames a buffer", have.freq, have.channels,
              have.samples);
    return true;
}

// The device must close before the mixer and the clips are let go, since the callback reads both.
// The voices themselves stay in the table, and OpenDevice sends them again from their current
// positions.
void AudioSystem::CloseDevice() {
    if (device_) {
        SDL_CloseAudioDevice(device_);  // returns once the callback has finished for good
        device_ = 0;
    }
    if (sdlAudioInit_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudioInit_ = false;
    }
    if (!mirrorWithoutDevice_) {
        // Nothing reads the mixer any more: start the next device from a clean one.
        mixer_ = std::make_unique<AudioMixer>(kDeviceRate);
        for (auto& c : mixerClips_) c.reset();
        lastSeq_.fill(0);
        overflow_.clear();
        retired_.clear();
        // A new mixer reports 0 consumed, so numbering starts at 1: no fresh command can look
        // consumed already, while a slot with `lastSeq_` 0 has nothing outstanding.
        nextSeq_ = 1;
    }
}

// The flag also stops OnInput from advancing positions, which keeps the table level with the
// halted device. Fades go on, as OnUpdate does not look at it.
void AudioSystem::SetPaused(bool paused) {
    paused_ = paused;
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

// ---- commands to the mixer

void AudioSystem::Send(AudioMixer::Command c) {
    if (!mirroring()) return;
    c.seq = nextSeq_++;
    lastSeq_[c.slot] = c.seq;
    // Once anything is waiting in the overflow, new commands must queue behind it even if the ring
    // has room again. Otherwise a later Start could overtake an earlier Stop for the same slot and
    // be cut off by it.
    if (!overflow_.empty() || !mixer_->Push(c, c.seq)) overflow_.push_back(c);
}

// Stops at the first refusal, which keeps the order; the commands left over keep the sequence
// numbers they were given in Send.
void AudioSystem::FlushCommands() {
    size_t sent = 0;
    while (sent < overflow_.size() && mixer_->Push(overflow_[sent], overflow_[sent].seq)) ++sent;
    overflow_.erase(overflow_.begin(), overflow_.begin() + static_cast<std::ptrdiff_t>(sent));
}

void AudioSystem::ReleaseFinishedClips() {
    if (!mirroring()) return;
    // Read before the busy flags: once a slot's last command counts as consumed, the flag seen
    // afterwards reflects it. In the other order, a flag read before a Start took effect could
    // free a clip just as it begins to play.
    const uint64_t consumed = mixer_->consumed();
    for (int slot = 0; slot < kVoices; ++slot) {
        auto i = static_cast<size_t>(slot);
        if (mixerClips_[i] && !voices_[i].active && lastSeq_[i] <= consumed && !mixer_->slotBusy(slot))
            mixerClips_[i].reset();
    }
    // Each entry carries the number of the Start that replaced its clip; once that is consumed,
    // the slot reads the new data.
    retired_.erase(
        std::remove_if(retired_.begin(), retired_.end(), [consumed](const auto& r) { return r.first <= consumed; }),
        retired_.end());
}

// Only the volume is capped at 1; the scale may boost beyond it, so volume 0.5 with scale 3 gives
// 1.5. Values that are not finite give silence.
float AudioSystem::Gain(const AudioSource& s, float scale) {
    if (s.mute || !std::isfinite(s.volume) || !std::isfinite(scale)) return 0.f;
    return std::clamp(s.volume, 0.f, 1.f) * std::max(0.f, scale);
}

float AudioSystem::Pitch(const AudioSource& s) { return std::isfinite(s.pitch) ? std::clamp(s.pitch, 0.f, 3.f) : 1.f; }

void AudioSystem::SyncParams(int slot) {
    Voice& v = voices_[static_cast<size_t>(slot)];
    const AudioSource* s = v.owner.get();
    if (!v.active || v.waiting || !s) return;
    const float gain = Gain(*s, v.volumeScale), pitch = Pitch(*s);
    const bool loop = !v.oneShot && s->loop;
    // Compared with what was last sent, so an unchanged voice costs no command, and several
    // changes within a frame go out as one.
    if (gain == v.sentGain && pitch == v.sentPitch && loop == v.sentLoop) return;
    v.sentGain = gain;
    v.sentPitch = pitch;
    v.sentLoop = loop;
    AudioMixer::Command c;
    c.op = AudioMixer::Command::Op::Params;
    c.slot = static_cast<uint16_t>(slot);
    c.gain = gain;
    c.pitch = pitch;
    c.loop = loop;
    Send(c);
}

// ---- voices

int AudioSystem::FreeSlot() {
    // The second pass looks again after clips the mixer has finished with are released. An ended
    // voice's slot stays taken while `mixerClips_` holds its clip, because the mixer may still be
    // fading it out.
    for (int pass = 0; pass < 2; ++pass) {
        for (int slot = 0; slot < kVoices; ++slot) {
            auto i = static_cast<size_t>(slot);
            if (!voices_[i].active && !mixerClips_[i]) return slot;
        }
        ReleaseFinishedClips();
    }
    return -1;
}

// Frees the voice for the game at once but leaves `mixerClips_` alone, as the mixer may go on
// reading the samples. Pass false for `stopMixer` when the mixer never got the voice or runs off
// the clip's end by itself.
void AudioSystem::End(int slot, bool stopMixer) {
    Voice& v = voices_[static_cast<size_t>(slot)];
    if (!v.active) return;
    v.active = false;
    v.paused = false;
    v.clip.reset();
    v.owner = nullptr;
    if (stopMixer) {
        AudioMixer::Command c;
        c.op = AudioMixer::Command::Op::Stop;
        c.slot = static_cast<uint16_t>(slot);
        Send(c);
    }
}

void AudioSystem::StartVoice(AudioSource& source, std::shared_ptr<const AudioClip> clip, bool oneShot,
                             float volumeScale) {
    // ready() is tested first because frames() on an unfinished clip would wait for it. An empty
    // clip returns here, before the source's current voice is touched.
    if (!clip || (clip->ready() && clip->frames() == 0)) return;
    // A source has one voice for its own clip, so the old one ends first; one-shots skip this and
    // layer.
    if (!oneShot)
        for (int slot = 0; slot < kVoices; ++slot) {
            const Voice& v = voices_[static_cast<size_t>(slot)];
            if (v.active && !v.oneShot && v.owner.get() == &source) End(slot, true);
        }
    int slot = FreeSlot();
    if (slot < 0) {
        // Every voice is taken: the oldest one-shot gives way.
        uint64_t oldest = UINT64_MAX;
        // Serials grow with every start, so the lowest is the oldest: among one-shots 12, 7 and
        // 30, number 7 goes. Voices playing a source's own clip are never taken.
        for (int s = 0; s < kVoices; ++s) {
            const Voice& v = voices_[static_cast<size_t>(s)];
            if (v.active && v.oneShot && v.serial < oldest) {
                oldest = v.serial;
                slot = s;
            }
        }
        if (slot < 0) {
            Log::Warning("[AudioSystem] all {} voices are playing; {} not played", kVoices, clip->name());
            return;
        }
        End(slot, true);
    }
    auto i = static_cast<size_t>(slot);
    Voice& v = voices_[i];
    v = Voice{};
    v.active = true;
    v.oneShot = oneShot;
    v.owner = &source;
    v.clip = clip;
    v.volumeScale = volumeScale;
    v.serial = nextSerial_++;
    // A waiting voice holds its slot and counts as active, but the mixer hears of it only when
    // OnInput finds the clip ready.
    v.waiting = !clip->ready();
    if (!v.waiting && mirroring()) Mirror(slot);
}

// Hands a voice whose clip is ready to the mixer. The sent values are recorded along with the
// Start, so SyncParams does not repeat them.
void AudioSystem::Mirror(int slot) {
    auto i = static_cast<size_t>(slot);
    Voice& v = voices_[i];
    const AudioSource& source = *v.owner;
    AudioMixer::Command c;
    c.op = AudioMixer::Command::Op::Start;
    c.slot = static_cast<uint16_t>(slot);
    c.data = v.clip->samples().data();
    c.frames = static_cast<uint32_t>(v.clip->frames());
    c.channels = static_cast<uint8_t>(v.clip->channels());
    c.frequency = v.clip->frequency();
    c.position = v.position;
    c.gain = v.sentGain = Gain(source, v.volumeScale);
    c.pitch = v.sentPitch = Pitch(source);
    c.loop = v.sentLoop = !v.oneShot && source.loop;
    Send(c);
    // A stolen slot's old clip may still be read until this start is consumed.
    if (mixerClips_[i]) retired_.emplace_back(lastSeq_[i], std::move(mixerClips_[i]));
    // This reference, not the voice's, keeps the raw pointer valid: End drops `v.clip` at once,
    // while the mixer still needs a buffer to fade.
    mixerClips_[i] = v.clip;
    // Start resets the mixer's voice to unpaused, so a pause made while the clip was being
    // prepared has to follow it.
    if (v.paused) {
        AudioMixer::Command p;
        p.op = AudioMixer::Command::Op::Pause;
        p.slot = static_cast<uint16_t>(slot);
        Send(p);
    }
}

void AudioSystem::StopVoices(const AudioSource& source) {
    for (int slot = 0; slot < kVoices; ++slot)
        if (voices_[static_cast<size_t>(slot)].active && voices_[static_cast<size_t>(slot)].owner.get() == &source)
            End(slot, true);
}

// Skips voices already in the wanted state. One started after a pause is not paused by it, so a
// source can have playing and paused voices together, and AnyPlaying and AnyPaused can both be
// true.
void AudioSystem::PauseVoices(const AudioSource& source, bool pause) {
    for (int slot = 0; slot < kVoices; ++slot) {
        Voice& v = voices_[static_cast<size_t>(slot)];
        if (!v.active || v.owner.get() != &source || v.paused == pause) continue;
        v.paused = pause;
        if (v.waiting) continue;  // the mixer has not got it yet
        AudioMixer::Command c;
        c.op = pause ? AudioMixer::Command::Op::Pause : AudioMixer::Command::Op::Resume;
        c.slot = static_cast<uint16_t>(slot);
        Send(c);
    }
}

// A voice still waiting for its clip counts as playing.
bool AudioSystem::AnyPlaying(const AudioSource& source) const {
    for (const auto& v : voices_)
        if (v.active && !v.paused && v.owner.get() == &source) return true;
    return false;
}

bool AudioSystem::AnyPaused(const AudioSource& source) const {
    for (const auto& v : voices_)
        if (v.active && v.paused && v.owner.get() == &source) return true;
    return false;
}

float AudioSystem::MainVoiceTime(const AudioSource& source) const {
    for (const auto& v : voices_)
        if (v.active && !v.oneShot && v.owner.get() == &source)
            return static_cast<float>(v.position / v.clip->frequency());
    return 0.f;
}

void AudioSystem::SeekMainVoice(const AudioSource& source, float seconds) {
    for (int slot = 0; slot < kVoices; ++slot) {
        Voice& v = voices_[static_cast<size_t>(slot)];
        if (!v.active || v.oneShot || v.owner.get() != &source) continue;
        if (v.waiting) continue;  // it starts at the start once its clip is ready
        // Seconds become clip frames, 0.5 s at 44100 Hz being 22050; a time that is not finite
        // goes to the start.
        double frames = std::isfinite(seconds) ? static_cast<double>(seconds) * v.clip->frequency() : 0.0;
        v.position = std::clamp(frames, 0.0, static_cast<double>(v.clip->frames()));
        AudioMixer::Command c;
        c.op = AudioMixer::Command::Op::Seek;
        c.slot = static_cast<uint16_t>(slot);
        c.position = v.position;
        Send(c);
    }
}

int AudioSystem::activeVoiceCount() const {
    int n = 0;
    for (const auto& v : voices_) n += v.active ? 1 : 0;
    return n;
}

// ---- fades

void AudioSystem::FadeVolume(AudioSource& source, float to, float duration, bool unscaledTime,
                             std::function<void()> onComplete) {
    StopFade(source);
    // Written as a negation so that NaN takes this path along with zero and negative durations.
    // The callback then runs inside this call, not in OnUpdate.
    if (!(duration > 0.f)) {
        source.volume = to;
        if (onComplete) onComplete();
        return;
    }
    Fade f;
    f.source = &source;
    // Taken once: OnUpdate computes the volume from this and `to`, overwriting anything else
    // written to it during the fade.
    f.from = source.volume;
    f.to = to;
    f.duration = duration;
    f.unscaled = unscaledTime;
    f.onComplete = std::move(onComplete);
    fades_.push_back(std::move(f));
}

// Leaves the volume where the fade had brought it and drops the callback uncalled.
void AudioSystem::StopFade(const AudioSource& source) {
    fades_.erase(std::remove_if(fades_.begin(), fades_.end(), [&](const Fade& f) { return f.source.get() == &source; }),
                 fades_.end());
}

bool AudioSystem::IsFading(const AudioSource& source) const {
    for (const auto& f : fades_)
        if (f.source.get() == &source) return true;
    return false;
}

// ---- the frame

void AudioSystem::OnInput() {
    if (!paused_) {
        // Real time, because the device plays on at its own rate whatever the game's time scale.
        const double dt = Time::unscaledDeltaTime;
        for (int slot = 0; slot < kVoices; ++slot) {
            Voice& v = voices_[static_cast<size_t>(slot)];
            if (!v.active) continue;
            const AudioSource* s = v.owner.get();
            // The owner is gone, so nothing is left to read settings from and the mixer must be
            // told to stop.
            if (!s) {
                End(slot, true);
                continue;
            }
            if (v.waiting) {
                if (!v.clip->ready()) continue;  // held at the start
                v.waiting = false;
                // A deferred clip can turn out empty. It was never sent to the mixer, so no Stop
                // is needed.
                if (v.clip->frames() == 0) {
                    End(slot, false);
                    continue;
                }
                if (mirroring()) Mirror(slot);
                continue;  // it starts from here
            }
            if (v.paused) continue;
            // At 44100 Hz and pitch 2, a frame of 0.01 s moves 882 clip frames; pitch 0 holds the
            // voice in place without ending it.
            v.position += dt * v.clip->frequency() * Pitch(*s);
            const double frames = v.clip->frames();
            if (v.position < frames) continue;
            if (!v.oneShot && s->loop)
                v.position = std::fmod(v.position, frames);
            else
                End(slot, false);  // the mixer reaches the end by itself
        }
    }
    // Runs even while paused, so commands left in the overflow still move to the ring as it gets
    // room.
    if (mirroring()) {
        FlushCommands();
        ReleaseFinishedClips();
    }
}

void AudioSystem::OnUpdate() {
    if (fades_.empty()) return;
    std::vector<std::function<void()>> done;
    // The index advances only past a fade that stays; erasing one brings the next into the same
    // place.
    for (size_t i = 0; i < fades_.size();) {
        Fade& f = fades_[i];
        AudioSource* s = f.source.get();
        if (!s) {
            fades_.erase(fades_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        f.elapsed += f.unscaled ? Time::unscaledDeltaTime : Time::deltaTime;
        // Capped so a long frame cannot overshoot: from 1 to 0 over 2 s, 0.5 s elapsed gives t
        // 0.25 and volume 0.75, and 2.3 s gives t 1.
        const float t = std::min(1.f, f.elapsed / f.duration);
        s->volume = f.from + (f.to - f.from) * t;
        if (t < 1.f) {
            ++i;
            continue;
        }
        // Moved out before the erase below destroys the fade that holds it.
        if (f.onComplete) done.push_back(std::move(f.onComplete));
        fades_.erase(fades_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (auto& cb : done) cb();  // after the sweep: a callback may start or stop fades
}

void AudioSystem::OnEndOfFrame() {
    if (!mirroring()) return;
    // A master volume that is not finite counts as 1. It goes through an atomic rather than the
    // ring, so it applies from the next buffer rendered, even if commands are still queued.
    mixer_->masterGain.store(std::clamp(std::isfinite(masterVolume) ? masterVolume : 1.f, 0.f, 1.f),
                             std::memory_order_relaxed);
    for (int slot = 0; slot < kVoices; ++slot) SyncParams(slot);
    FlushCommands();
}
