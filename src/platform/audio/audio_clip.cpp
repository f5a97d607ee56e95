/*
 * Checks and builds clips, and makes the samples of deferred ones. A deferred clip gets its
 * samples either from an async task or, when making on demand is set, from a queue that
 * MakeNextLater works through. Both routes end in Advance, which stores and checks the samples,
 * then sets `ready_`. After that the samples no longer change, so readers need only an acquire
 * load of the flag. SetMakeOnDemand affects only clips created after it, because each constructor
 * fixes the clip's route.
 */
#include "platform/audio/audio_clip.h"

#include <chrono>
#include <cmath>
#include <vector>

#include "platform/core/log.h"

namespace {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kWithoutThreads = true;
#else
constexpr bool kWithoutThreads = false;
#endif

struct OnDemandClips {
    std::atomic<bool> on{kWithoutThreads};
    std::mutex mutex;
    // Weak, so the queue never keeps a clip alive: one dropped before its turn expires here and is
    // pruned by MakeNextLater.
    std::vector<std::weak_ptr<const AudioClip>> pending;  // in the order made
};
OnDemandClips& OnDemand() {
    static OnDemandClips d;
    return d;
}
}  // namespace

namespace {
// False, with a logged error, where a clip of that layout cannot be played.
bool PlayableLayout(const std::string& name, int channels, int frequency) {
    if (channels != 1 && channels != 2) {
        Log::Error("[AudioClip] {}: {} channels; only mono and stereo are played", name, channels);
        return false;
    }
    if (frequency < 8000 || frequency > 192000) {
        Log::Error("[AudioClip] {}: sample rate {} out of range", name, frequency);
        return false;
    }
    return true;
}

void CleanSamples(std::vector<float>& samples) {
    for (float& s : samples)
        if (!std::isfinite(s)) s = 0.f;  // one NaN would silence the whole mix
}

std::shared_ptr<const AudioClip> KeepPending(std::shared_ptr<const AudioClip> clip) {
    std::lock_guard lock(OnDemand().mutex);
    OnDemand().pending.push_back(clip);
    return clip;
}
}  // namespace

std::shared_ptr<const AudioClip> AudioClip::Create(std::string name, std::vector<float> samples, int channels,
                                                   int frequency) {
    if (!PlayableLayout(name, channels, frequency)) return nullptr;
    // Interleaved data must hold whole frames: 5 samples over 2 channels leave a remainder of 1
    // and are refused.
    if (samples.size() % static_cast<size_t>(channels) != 0) {
        Log::Error("[AudioClip] {}: {} samples do not fill {} channels evenly", name, samples.size(), channels);
        return nullptr;
    }
    CleanSamples(samples);
    return std::make_shared<const AudioClip>(std::move(name), std::move(samples), channels, frequency);
}

std::shared_ptr<const AudioClip> AudioClip::CreateLater(std::string name, std::function<std::vector<float>()> make,
                                                        int channels, int frequency) {
    if (!PlayableLayout(name, channels, frequency)) return nullptr;
    if (OnDemand().on.load(std::memory_order_acquire)) {
        // The whole job becomes one slice that reports done on its first call, so Advance needs no
        // separate case for it. An empty `make` gives an empty clip.
        MakeSlice whole = [make = std::move(make)](std::vector<float>& out) {
            out = make ? make() : std::vector<float>{};
            return true;
        };
        return KeepPending(std::make_shared<const AudioClip>(std::move(name), std::move(whole), channels, frequency));
    }
    // The future comes from std::async, so destroying it waits for the task: dropping the last
    // reference to an uncollected clip can block until `make` returns.
    auto later = std::async(std::launch::async, [make = std::move(make)] {
        std::vector<float> samples = make ? make() : std::vector<float>{};
        CleanSamples(samples);
        return samples;
    });
    return std::make_shared<const AudioClip>(std::move(name), std::move(later), channels, frequency);
}

std::shared_ptr<const AudioClip> AudioClip::CreateInSlices(std::string name, MakeSlice slice, int channels,
                                                           int frequency) {
    if (!PlayableLayout(name, channels, frequency)) return nullptr;
    // Calling an empty std::function throws, so a missing slice is replaced by one that finishes
    // at once with no samples.
    if (!slice) slice = [](std::vector<float>& out) { out.clear(); return true; };
    if (OnDemand().on.load(std::memory_order_acquire))
        return KeepPending(std::make_shared<const AudioClip>(std::move(name), std::move(slice), channels, frequency));
    auto later = std::async(std::launch::async, [slice = std::move(slice)] {
        std::vector<float> samples;
        while (!slice(samples)) {}
        CleanSamples(samples);
        return samples;
    });
    return std::make_shared<const AudioClip>(std::move(name), std::move(later), channels, frequency);
}

void AudioClip::SetMakeOnDemand(bool onDemand) { OnDemand().on.store(onDemand, std::memory_order_release); }

bool AudioClip::MakeNextLater(bool wantedOnly, double budgetSeconds) {
    const auto start = std::chrono::steady_clock::now();
    bool made = false;
    // The budget is tested only between slices, so one always runs and the last may overrun. With
    // a budget of 0.004 s and slices of 0.003 s, a second starts at 0.003 and the loop ends at
    // about 0.006.
    do {
        std::shared_ptr<const AudioClip> next;
        {
            auto& d = OnDemand();
            std::lock_guard lock(d.mutex);
            std::erase_if(d.pending, [](const std::weak_ptr<const AudioClip>& w) {
                auto c = w.lock();
                return !c || c->ready_.load(std::memory_order_acquire);
            });
            for (const auto& w : d.pending)
                if (auto c = w.lock(); c && c->wanted_.load(std::memory_order_acquire)) {
                    next = std::move(c);
                    break;
                }
            if (!next && !wantedOnly && !d.pending.empty()) next = d.pending.front().lock();
        }
        if (!next) break;
        // Run after the queue's lock is released: a slice may be long, and one that itself creates
        // a deferred clip would lock the same non-recursive mutex again in KeepPending. `next`
        // keeps the clip alive meanwhile.
        next->Advance(false);
        made = true;
    } while (budgetSeconds > 0 &&
             std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < budgetSeconds);
    return made;
}

// Polling has a side effect: for a clip made on demand it sets `wanted_`, which moves the clip
// ahead in MakeNextLater. For a threaded clip, the first poll after the task ends also collects
// the samples.
bool AudioClip::ready() const {
    if (ready_.load(std::memory_order_acquire)) return true;
    if (onDemand_) {
        wanted_.store(true, std::memory_order_release);
        return false;
    }
    if (later_.valid() && later_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    Finish();
    return true;
}

bool AudioClip::Advance(bool all) const {
    if (ready_.load(std::memory_order_acquire)) return true;
    std::lock_guard lock(making_);
    // Checked again under the lock, since another caller may have finished the clip while this one
    // waited for it.
    if (ready_.load(std::memory_order_acquire)) return true;
    if (slice_) {
        bool done = false;
        do done = slice_(samples_);
        while (!done && all);
        if (!done) return false;
        slice_ = nullptr;  // its state goes with it
        CleanSamples(samples_);
    } else if (later_.valid()) {
        samples_ = later_.get();
    }
    // The caller already holds the clip, so nullptr is no longer possible as in Create; uneven
    // data becomes an empty clip that still counts as ready.
    if (samples_.size() % static_cast<size_t>(channels_) != 0) {
        Log::Error("[AudioClip] {}: {} samples do not fill {} channels evenly", name_, samples_.size(), channels_);
        samples_.clear();
    }
    // Must stay the last write: its release pairs with the acquire in samples(), so whoever sees
    // true also sees the finished buffer.
    ready_.store(true, std::memory_order_release);
    return true;
}
