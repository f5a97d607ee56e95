#include "platform/audio/audio_clip.h"

#include <cmath>

#include "platform/core/log.h"

std::shared_ptr<const AudioClip> AudioClip::Create(std::string name, std::vector<float> samples, int channels,
                                                   int frequency) {
    if (channels != 1 && channels != 2) {
        Log::Error("[AudioClip] {}: {} channels; only mono and stereo are played", name, channels);
        return nullptr;
    }
    if (frequency < 8000 || frequency > 192000) {
        Log::Error("[AudioClip] {}: sample rate {} out of range", name, frequency);
        return nullptr;
    }
    if (samples.size() % static_cast<size_t>(channels) != 0) {
        Log::Error("[AudioClip] {}: {} samples do not fill {} channels evenly", name, samples.size(), channels);
        return nullptr;
    }
    for (float& s : samples)
        if (!std::isfinite(s)) s = 0.f;  // one NaN would silence the whole mix
    return std::make_shared<const AudioClip>(std::move(name), std::move(samples), channels, frequency);
}

std::shared_ptr<const AudioClip> AudioClip::CreateLater(std::string name, std::function<std::vector<float>()> make,
                                                        int channels, int frequency) {
    if (channels != 1 && channels != 2) {
        Log::Error("[AudioClip] {}: {} channels; only mono and stereo are played", name, channels);
        return nullptr;
    }
    if (frequency < 8000 || frequency > 192000) {
        Log::Error("[AudioClip] {}: sample rate {} out of range", name, frequency);
        return nullptr;
    }
    auto task = [make = std::move(make)] {
        std::vector<float> samples = make ? make() : std::vector<float>{};
        for (float& s : samples)
            if (!std::isfinite(s)) s = 0.f;
        return samples;
    };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A build without threads makes the samples here.
    std::promise<std::vector<float>> made;
    made.set_value(task());
    auto later = made.get_future();
#else
    auto later = std::async(std::launch::async, std::move(task));
#endif
    return std::make_shared<const AudioClip>(std::move(name), std::move(later), channels, frequency);
}

bool AudioClip::ready() const {
    if (ready_.load(std::memory_order_acquire)) return true;
    if (later_.valid() && later_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    Finish();
    return true;
}

void AudioClip::Finish() const {
    std::call_once(finish_, [this] {
        if (later_.valid()) samples_ = later_.get();
        if (samples_.size() % static_cast<size_t>(channels_) != 0) {
            Log::Error("[AudioClip] {}: {} samples do not fill {} channels evenly", name_, samples_.size(), channels_);
            samples_.clear();
        }
        ready_.store(true, std::memory_order_release);
    });
}
