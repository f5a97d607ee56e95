/*
 * Renders sound into mono float buffers, one sample at a time. Tone, Sweep and Noise all go
 * through Oscillate, which runs a repeating phase through Shape and then has ApplyEnvelope scale
 * the result. SequenceMaker renders one note per Step with Tone and adds it to its own buffer, and
 * Sequence steps one to the end. Apart from a SequenceMaker nothing is kept between calls, so
 * equal arguments give equal samples.
 */
#include "platform/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Synth {
namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

// A xorshift generator. The state must not start at 0, because shifts and xors of 0 stay 0;
// Oscillate replaces such a seed with 1.
struct NoiseGen {
    uint32_t state;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Dividing by 2^31 maps the 32-bit state to 0..2, and the subtraction centres it on -1..1.
        return static_cast<float>(state) / 2147483648.f - 1.f;
    }
};

// Expects phase in 0..1, one full cycle. The triangle starts at -1, crosses 0 at phase 0.25 and
// peaks at 0.5; noise ignores the phase and draws a new value per sample.
float Shape(Wave wave, float phase, NoiseGen& noise) {
    switch (wave) {
        case Wave::Sine: return std::sin(kTwoPi * phase);
        case Wave::Triangle: return 1.f - 4.f * std::fabs(phase - 0.5f);
        case Wave::Square: return phase < 0.5f ? 1.f : -1.f;
        case Wave::Saw: return 2.f * phase - 1.f;
        case Wave::Noise: return noise.Next();
    }
    return 0.f;
}

// Level of the attack-decay-sustain part at time t (gate still held).
float HeldLevel(const Envelope& e, float t) {
    if (t < e.attack) return e.attack > 0.f ? t / e.attack : 1.f;
    t -= e.attack;
    // With the default envelope, t = 0.03 leaves 0.025 after the attack, half of the decay, so the
    // level is 1 - 0.3 * 0.5 = 0.85. A decay of 0 fails this test, so nothing divides by it.
    if (t < e.decay) return 1.f - (1.f - e.sustain) * (t / e.decay);
    return e.sustain;
}

std::vector<float> Oscillate(float f0, float f1, float seconds, Wave wave, float amplitude, Envelope env,
                             uint32_t seed) {
    seconds = std::max(0.f, seconds);
    std::vector<float> out(static_cast<size_t>(Frames(seconds + std::max(0.f, env.release))));
    NoiseGen noise{seed ? seed : 1u};
    // At least 1, so that a length of zero seconds does not divide by zero below.
    const int held = std::max(1, Frames(seconds));
    float phase = 0.f;
    for (size_t i = 0; i < out.size(); ++i) {
        const float k = std::min(1.f, static_cast<float>(i) / static_cast<float>(held));
        // k stops at 1 when the held part ends, so the release stays at f1. Going from 220 to 880,
        // k = 0.5 gives 220 * 4^0.5 = 440, the octave halfway.
        const float f = f0 == f1 ? f0 : f0 * std::pow(f1 / f0, k);
        out[i] = amplitude * Shape(wave, phase, noise);
        // The phase is summed step by step rather than computed from i, so a changing pitch never
        // makes the wave jump.
        phase += f / static_cast<float>(kRate);
        phase -= std::floor(phase);
    }
    ApplyEnvelope(out, env, seconds);
    return out;
}

}  // namespace

// Note 69 is 440 Hz and every 12 notes double it, so 81 gives 880.
float MidiToFrequency(float midi) { return 440.f * std::pow(2.f, (midi - 69.f) / 12.f); }

int Frames(float seconds) { return static_cast<int>(std::lround(std::max(0.f, seconds) * kRate)); }

void ApplyEnvelope(std::vector<float>& samples, Envelope env, float gateSeconds) {
    // The release falls from the level reached when the gate closes, which may still be in the
    // attack: a gate of 0.0025 s with a 0.005 s attack releases from 0.5, without a jump to
    // sustain.
    const float gateLevel = HeldLevel(env, gateSeconds);
    for (size_t i = 0; i < samples.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(kRate);
        float level;
        if (t < gateSeconds)
            level = HeldLevel(env, t);
        else if (env.release > 0.f)
            level = gateLevel * std::max(0.f, 1.f - (t - gateSeconds) / env.release);
        else
            level = 0.f;
        samples[i] *= level;
    }
}

std::vector<float> Tone(float frequency, float seconds, Wave wave, float amplitude, Envelope env) {
    return Oscillate(frequency, frequency, seconds, wave, amplitude, env, 1);
}

std::vector<float> Sweep(float f0, float f1, float seconds, Wave wave, float amplitude, Envelope env) {
    // Both ends are kept at 1 Hz or more, because Oscillate divides by f0 and raises the ratio to
    // a power.
    return Oscillate(std::max(1.f, f0), std::max(1.f, f1), seconds, wave, amplitude, env, 1);
}

std::vector<float> Noise(float seconds, float amplitude, Envelope env, uint32_t seed) {
    return Oscillate(1.f, 1.f, seconds, Wave::Noise, amplitude, env, seed);
}

void MixInto(std::vector<float>& dst, const std::vector<float>& src, float gain, size_t at) {
    if (dst.size() < at + src.size()) dst.resize(at + src.size(), 0.f);
    for (size_t i = 0; i < src.size(); ++i) dst[at + i] += src[i] * gain;
}

void LowPass(std::vector<float>& samples, float cutoffHz) {
    const float rc = 1.f / (kTwoPi * std::max(1.f, cutoffHz));
    const float dt = 1.f / static_cast<float>(kRate);
    // The share of the gap to the input that y closes per sample, between 0 and 1. A cutoff of
    // 1000 Hz gives about 0.125; a lower cutoff gives less and so smooths more.
    const float a = dt / (rc + dt);
    float y = 0.f;
    for (float& s : samples) {
        y += a * (s - y);
        s = y;
    }
}

void Normalize(std::vector<float>& samples, float peak) {
    float max = 0.f;
    for (float s : samples) max = std::max(max, std::fabs(s));
    // A silent or empty buffer has no peak to scale by and stays as it is.
    if (max <= 0.f) return;
    const float k = peak / max;
    for (float& s : samples) s *= k;
}

void FadeOut(std::vector<float>& samples, float seconds) {
    // A fade longer than the buffer covers all of it.
    const size_t n = std::min(samples.size(), static_cast<size_t>(Frames(seconds)));
    for (size_t i = 0; i < n; ++i)
        samples[samples.size() - n + i] *= 1.f - static_cast<float>(i + 1) / static_cast<float>(n);
}

SequenceMaker::SequenceMaker(std::vector<Note> notes, float bpm, Wave wave, float amplitude, Envelope env, bool wrapTails)
    : notes_(std::move(notes)), beat_(60.f / std::max(1.f, bpm)), wave_(wave), amplitude_(amplitude), env_(env),
      wrapTails_(wrapTails) {
    // Summed from notes_, since the parameter has been moved from. The length has to be known
    // before the first Step because wrapped tails use it as their modulus.
    float total = 0.f;
    for (const auto& n : notes_) total += std::max(0.f, n.beats) * beat_;
    length_ = static_cast<size_t>(Frames(total));
    out_.assign(length_, 0.f);
}

bool SequenceMaker::Step() {
    if (done()) return true;
    const Note& n = notes_[next_++];
    const float duration = std::max(0.f, n.beats) * beat_;
    if (n.midi >= 0 && duration > 0.f) {
        // Held until just before the next note; the release overlaps it, as a player's would.
        const float gate = std::max(0.01f, duration - 0.5f * env_.release);
        // Tone adds the whole release after the gate, so a 0.5 s note with a 0.1 s release is held
        // for 0.45 s and fades out at 0.55 s, over the next note's start.
        auto tone = Tone(MidiToFrequency(static_cast<float>(n.midi)), gate, wave_, amplitude_ * n.velocity, env_);
        const size_t at = static_cast<size_t>(Frames(start_));
        if (!wrapTails_ || length_ == 0) {
            MixInto(out_, tone, 1.f, at);
        } else {
            // With a length of 1000, a 300-frame tone at frame 900 puts its last 200 frames at 0
            // to 199. The length check above keeps the modulus from being zero.
            for (size_t i = 0; i < tone.size(); ++i) out_[(at + i) % length_] += tone[i];
        }
    }
    // Rests move the start on as well, which is what makes them silent gaps.
    start_ += duration;
    return done();
}

std::vector<float> Sequence(const std::vector<Note>& notes, float bpm, Wave wave, float amplitude, Envelope env,
                            bool wrapTails) {
    SequenceMaker m(notes, bpm, wave, amplitude, env, wrapTails);
    while (!m.Step()) {}
    return std::move(m.samples());
}

}  // namespace Synth
