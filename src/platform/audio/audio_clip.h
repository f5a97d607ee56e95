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

    // One slice of a clip's making: does a bounded part of the work into `out` (the same buffer each
    // call) and is true once `out` holds all the samples.
    using MakeSlice = std::function<bool(std::vector<float>& out)>;
    // As CreateLater, for a long clip made a slice at a time: on a thread the slices run one after
    // another; made on demand, each MakeNextLater call runs a slice, so no frame carries the whole clip.
    static std::shared_ptr<const AudioClip> CreateInSlices(std::string name, MakeSlice slice, int channels = 1,
                                                           int frequency = kSampleRate);

    // Where there are no threads (a browser build), clips made later are made on demand instead: a
    // clip is not made when created, a source asked to play it holds at its start, and MakeNextLater
    // makes one waiting clip (or one slice of a clip made in slices) a call, those a source waits for
    // first, so their cost spreads across frames. Set before the first CreateLater; asking for samples
    // still makes them at once.
    static void SetMakeOnDemand(bool onDemand);
    // Makes one clip not yet made, or the next slice of one (one a source waits for before the others,
    // or only such a one when `wantedOnly`); with a budget, goes on with more while the time spent is
    // under it. False when there was none to make.
    static bool MakeNextLater(bool wantedOnly = false, double budgetSeconds = 0);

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
    AudioClip(std::string name, MakeSlice slice, int channels, int frequency)
        : name_(std::move(name)), channels_(channels), frequency_(frequency), slice_(std::move(slice)), onDemand_(true) {}

private:
    void Finish() const { Advance(true); }  // waits for the samples made later, checks and keeps them
    // Runs the next slice of a clip made on demand (all that are left when `all`, or waits for the
    // thread's samples); true once the samples are in, checked and kept.
    bool Advance(bool all) const;

    std::string name_;
    mutable std::vector<float> samples_;
    int channels_ = 1;
    int frequency_ = kSampleRate;
    mutable std::future<std::vector<float>> later_;
    mutable MakeSlice slice_;                  // made on demand: run by Advance, a slice a call
    const bool onDemand_ = false;              // made by slice_ (which goes once it is done)
    mutable std::atomic<bool> wanted_{false};  // a source waits for it
    mutable std::mutex making_;                // one Advance at a time
    mutable std::atomic<bool> ready_{false};
};
