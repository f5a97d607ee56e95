/*
 * Mixes up to kVoices voices into a stereo float buffer. Push queues commands on one thread;
 * Render, on the other, applies them through Apply, adds each active voice to the output, and then
 * publishes how far it got. `consumed_` and the busy flags together tell the producer when a
 * clip's samples are no longer read.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

bool AudioMixer::Push(Command c, uint64_t seq) {
    const uint32_t head = head_.load(std::memory_order_relaxed);
    const uint32_t tail = tail_.load(std::memory_order_acquire);
    // Both counters run freely and wrap, and unsigned subtraction still gives the fill level: head
    // 2 and tail 4294967295 make 3. kQueueSize must stay a power of two so that the modulo index
    // also carries on across the wrap.
    if (head - tail >= static_cast<uint32_t>(kQueueSize)) return false;
    c.seq = seq;
    ring_[head % kQueueSize] = c;
    // Published after the slot is written, so Render's acquire load of `head_` never exposes a
    // half-written command.
    head_.store(head + 1, std::memory_order_release);
    return true;
}

void AudioMixer::Apply(const Command& c) {
    if (c.slot >= kVoices) return;
    Voice& v = voices_[c.slot];
    switch (c.op) {
        case Command::Op::Start:
            // Replaces whatever the slot held at once: a voice whose Stop arrives in the same
            // batch gets no fade.
            v = Voice{};
            v.active = c.data != nullptr && c.frames > 0 && c.frequency > 0;
            v.data = c.data;
            v.frames = c.frames;
            v.channels = c.channels == 2 ? 2 : 1;
            v.frequency = c.frequency;
            v.loop = c.loop;
            v.position = std::clamp(c.position, 0.0, static_cast<double>(c.frames));
            v.pitch = c.pitch;
            v.gain = v.currentGain = c.gain;  // the clip's own attack shapes the onset
            busy_[c.slot].store(v.active, std::memory_order_release);
            break;
        case Command::Op::Stop:
            // Faded out over the next buffer so that a cut never clicks; the slot stays busy until then.
            v.stopping = v.active;
            // A paused voice already at zero gain is skipped by Render, so without this a stopped
            // one would never reach the code that frees its slot.
            v.paused = false;
            break;
        case Command::Op::Pause: v.paused = true; break;
        case Command::Op::Resume: v.paused = false; break;
        case Command::Op::Params:
            v.gain = c.gain;
            v.pitch = c.pitch;
            v.loop = c.loop;
            break;
        case Command::Op::Seek: v.position = std::clamp(c.position, 0.0, static_cast<double>(v.frames)); break;
    }
}

void AudioMixer::Render(float* out, int frames) {
    // Commands first, then publish how far we got: a clip's owner may drop it once its slot's last
    // command is consumed and the slot is no longer busy.
    uint64_t lastSeq = consumed_.load(std::memory_order_relaxed);
    const uint32_t head = head_.load(std::memory_order_acquire);
    uint32_t tail = tail_.load(std::memory_order_relaxed);
    for (; tail != head; ++tail) {
        const Command& c = ring_[tail % kQueueSize];
        Apply(c);
        lastSeq = c.seq;
    }
    tail_.store(tail, std::memory_order_release);

    std::memset(out, 0, sizeof(float) * static_cast<size_t>(frames) * kOutputChannels);
    const float master = masterGain.load(std::memory_order_relaxed);
    for (int slot = 0; slot < kVoices; ++slot) {
        Voice& v = voices_[static_cast<size_t>(slot)];
        if (!v.active) continue;
        const float target = (v.paused || v.stopping) ? 0.f : v.gain;
        if (v.paused && v.currentGain == 0.f) continue;  // held in place, silent
        const float ramp = (target - v.currentGain) / static_cast<float>(std::max(1, frames));
        // Clip frames per output frame: a 22050 Hz clip at pitch 2 on a 44100 Hz output steps by
        // 1.0. Fractional positions are interpolated below.
        const double step = static_cast<double>(std::max(0.f, v.pitch)) * v.frequency / outputRate_;
        float g = v.currentGain;
        bool ended = false;
        for (int i = 0; i < frames && !ended; ++i) {
            g += ramp;
            const auto idx = static_cast<uint32_t>(v.position);
            const float frac = static_cast<float>(v.position - idx);
            // The last frame blends into the first when looping, so the seam is smooth; otherwise
            // it blends with itself.
            const uint32_t next = idx + 1 < v.frames ? idx + 1 : (v.loop ? 0 : idx);
            float l, r;
            if (v.channels == 1) {
                l = r = v.data[idx] + (v.data[next] - v.data[idx]) * frac;
            } else {
                l = v.data[2 * idx] + (v.data[2 * next] - v.data[2 * idx]) * frac;
                r = v.data[2 * idx + 1] + (v.data[2 * next + 1] - v.data[2 * idx + 1]) * frac;
            }
            out[2 * i] += l * g;
            out[2 * i + 1] += r * g;
            v.position += step;
            if (v.position >= v.frames) {
                if (v.loop)
                    v.position = std::fmod(v.position, static_cast<double>(v.frames));
                else
                    ended = true;
            }
        }
        // Set exactly rather than kept from the summed ramp, whose rounding could miss the zero
        // that the paused test compares with.
        v.currentGain = target;
        if (ended || v.stopping) {
            v.active = false;
            busy_[static_cast<size_t>(slot)].store(false, std::memory_order_release);
        }
    }
    for (int i = 0; i < frames * kOutputChannels; ++i) out[i] = std::clamp(out[i] * master, -1.f, 1.f);
    // Stored after the busy flags, so a reader that sees a Start's number here also sees the busy
    // state that Start set.
    consumed_.store(lastSeq, std::memory_order_release);
}
