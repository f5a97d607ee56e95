#pragma once
// A small synthesiser for sounds made at start-up: tones, sweeps, noise, envelopes and note
// sequences, as mono float buffers at 44.1 kHz. Deterministic: noise has its own seed and never
// draws from the game's random generator.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Synth {

constexpr int kRate = 44100;

enum class Wave { Sine, Triangle, Square, Saw, Noise };

// Attack, decay and release in seconds; sustain as a level of the peak.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.05f;
    float sustain = 0.7f;
    float release = 0.05f;
};

struct Note {
    int midi = 60;  // 60 is middle C; below 0 is a rest
    float beats = 1.f;
    float velocity = 1.f;
};

float MidiToFrequency(float midi);
int Frames(float seconds);

// The held part lasts `seconds`; the release follows, so the buffer is seconds + release long.
std::vector<float> Tone(float frequency, float seconds, Wave wave = Wave::Sine, float amplitude = 0.5f,
                        Envelope env = {});
// A tone whose pitch glides from f0 to f1 (exponentially, as the ear hears it) while held.
std::vector<float> Sweep(float f0, float f1, float seconds, Wave wave = Wave::Sine, float amplitude = 0.5f,
                         Envelope env = {});
std::vector<float> Noise(float seconds, float amplitude = 0.5f, Envelope env = {}, uint32_t seed = 1);

// Shapes a buffer in place: ramps over attack and decay, holds sustain until gate seconds, then releases.
void ApplyEnvelope(std::vector<float>& samples, Envelope env, float gateSeconds);
// Adds src (times gain) into dst from frame `at`, growing dst when needed.
void MixInto(std::vector<float>& dst, const std::vector<float>& src, float gain = 1.f, size_t at = 0);
// One-pole low-pass: softens square and saw waves.
void LowPass(std::vector<float>& samples, float cutoffHz);
// Scales so that the loudest sample is `peak`.
void Normalize(std::vector<float>& samples, float peak = 0.8f);
// Ramps the last `seconds` down to silence, so that a cut never clicks.
void FadeOut(std::vector<float>& samples, float seconds);

// Plays the notes one after another at `bpm`. The result is exactly the notes' total length; with
// `wrapTails` the release of the last notes wraps to the start, so the buffer loops seamlessly.
std::vector<float> Sequence(const std::vector<Note>& notes, float bpm, Wave wave, float amplitude, Envelope env,
                            bool wrapTails = false);

// Sequence a note at a time, for a long line made in slices: each Step adds the next note and is true
// once all are in; samples() then holds what Sequence gives for the same notes.
class SequenceMaker {
public:
    SequenceMaker(std::vector<Note> notes, float bpm, Wave wave, float amplitude, Envelope env, bool wrapTails = false);
    bool Step();
    bool done() const { return next_ >= notes_.size(); }
    std::vector<float>& samples() { return out_; }

private:
    std::vector<Note> notes_;
    float beat_;
    Wave wave_;
    float amplitude_;
    Envelope env_;
    bool wrapTails_;
    size_t length_ = 0;  // the notes' total, in frames
    size_t next_ = 0;
    float start_ = 0.f;  // seconds, where the next note begins
    std::vector<float> out_;
};

}  // namespace Synth
