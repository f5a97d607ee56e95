#pragma once
// PCM sound data: float samples, mono or stereo (interleaved), normally at 44.1 kHz.
// Immutable once made, so the mixer thread may read it while the game holds it.
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class AudioClip {
public:
    static constexpr int kSampleRate = 44100;

    // nullptr (and a logged error) for a channel count other than 1 or 2, a bad rate or a ragged buffer.
    static std::shared_ptr<const AudioClip> Create(std::string name, std::vector<float> samples, int channels = 1,
                                                   int frequency = kSampleRate);

    // A clip whose samples `make` works out on a thread of its own, so that making it costs its caller
    // nothing. Sources may play it at once: they hold at its start until it is ready. Asking for its
    // samples or length before then waits for them. The same checks as Create apply (an empty clip
    // and a logged error where they fail); nullptr for a bad channel count or rate.
    static std::shared_ptr<const AudioClip> CreateLater(std::string name, std::function<std::vector<float>()> make,
                                                        int channels = 1, int frequency = kSampleRate);

    // Where there are no threads (a browser build), clips made later are made on demand instead: a
    // clip is not made when created, a source asked to play it holds at its start, and MakeNextLater
    // makes one waiting clip a call (those a source waits for first), so their cost spreads across
    // frames. Set before the first CreateLater; asking for samples still makes them at once.
    static void SetMakeOnDemand(bool onDemand);
    // Makes one clip not yet made (one a source waits for before the others, or only such a one when
    // `wantedOnly`); false when there was none to make.
    static bool MakeNextLater(bool wantedOnly = false);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    int frames() const { return static_cast<int>(samples().size()) / channels_; }  // samples per channel
    float length() const { return static_cast<float>(frames()) / static_cast<float>(frequency_); }
    const std::vector<float>& samples() const {
        if (!ready_.load(std::memory_order_acquire)) Finish();
        return samples_;
    }
    // The samples are there: reading them will not wait.
    bool ready() const;

    AudioClip(std::string name, std::vector<float> samples, int channels, int frequency)
        : name_(std::move(name)), samples_(std::move(samples)), channels_(channels), frequency_(frequency) {
        ready_.store(true, std::memory_order_release);
    }
    AudioClip(std::string name, std::future<std::vector<float>> later, int channels, int frequency)
        : name_(std::move(name)), channels_(channels), frequency_(frequency), later_(std::move(later)) {}
    AudioClip(std::string name, std::function<std::vector<float>()> make, int channels, int frequency)
        : name_(std::move(name)), channels_(channels), frequency_(frequency), make_(std::move(make)) {}

private:
    void Finish() const;  // waits for the samples made later, checks and keeps them

    std::string name_;
    mutable std::vector<float> samples_;
    int channels_ = 1;
    int frequency_ = kSampleRate;
    mutable std::future<std::vector<float>> later_;
    mutable std::function<std::vector<float>()> make_;  // made on demand: run by Finish
    mutable std::atomic<bool> wanted_{false};           // a source waits for it
    mutable std::once_flag finish_;
    mutable std::atomic<bool> ready_{false};
};
