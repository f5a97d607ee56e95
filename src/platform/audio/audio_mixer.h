#pragma once
// The mixer that runs inside the audio device's callback. The main thread talks to it only through a
// single-producer, single-consumer ring of fixed-size commands; the callback never allocates, never
// locks and never frees a clip (the main thread keeps each clip alive until the mixer is done with it).
#include <array>
#include <atomic>
#include <cstdint>

class AudioMixer {
public:
    static constexpr int kVoices = 64;
    static constexpr int kOutputChannels = 2;
    static constexpr int kQueueSize = 1024;

    struct Command {
        enum class Op : uint8_t { Start, Stop, Pause, Resume, Params, Seek };
        Op op = Op::Stop;
        uint8_t channels = 1;
        uint16_t slot = 0;
        bool loop = false;
        const float* data = nullptr;  // Start: the clip's samples
        uint32_t frames = 0;
        int frequency = 0;
        double position = 0;  // Start, Seek: frames into the clip
        float gain = 1.f;     // Start, Params
        float pitch = 1.f;    // Start, Params (and `loop`)
        uint64_t seq = 0;     // set by Push
    };

    explicit AudioMixer(int outputRate = 44100) : outputRate_(outputRate) {}

    // Main thread. False when the ring is full (the caller keeps the command for later).
    bool Push(Command c, uint64_t seq);
    // Audio thread: applies queued commands, then writes `frames` stereo frames (interleaved) to out.
    void Render(float* out, int frames);

    // Readable from any thread.
    uint64_t consumed() const { return consumed_.load(std::memory_order_acquire); }
    bool slotBusy(int slot) const { return busy_[static_cast<size_t>(slot)].load(std::memory_order_acquire); }
    std::atomic<float> masterGain{1.f};
    int outputRate() const { return outputRate_; }

private:
    struct Voice {
        bool active = false, paused = false, stopping = false, loop = false;
        const float* data = nullptr;
        uint32_t frames = 0;
        int channels = 1;
        int frequency = 44100;
        double position = 0;
        float pitch = 1.f;
        float gain = 1.f, currentGain = 0.f;  // target, and where the last buffer ended
    };
    void Apply(const Command& c);

    int outputRate_;
    std::array<Command, kQueueSize> ring_{};
    std::atomic<uint32_t> head_{0}, tail_{0};  // producer writes head, consumer writes tail
    std::atomic<uint64_t> consumed_{0};
    std::array<std::atomic<bool>, kVoices> busy_{};
    std::array<Voice, kVoices> voices_{};
};
