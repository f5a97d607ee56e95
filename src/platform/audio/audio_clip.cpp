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
