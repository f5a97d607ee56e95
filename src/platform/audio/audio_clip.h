#pragma once
// PCM sound data: float samples, mono or stereo (interleaved), normally at 44.1 kHz.
// Immutable once made, so the mixer thread may read it while the game holds it.
#include <memory>
#include <string>
#include <vector>

class AudioClip {
public:
    static constexpr int kSampleRate = 44100;

    // nullptr (and a logged error) for a channel count other than 1 or 2, a bad rate or a ragged buffer.
    static std::shared_ptr<const AudioClip> Create(std::string name, std::vector<float> samples, int channels = 1,
                                                   int frequency = kSampleRate);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    int frames() const { return static_cast<int>(samples_.size()) / channels_; }  // samples per channel
    float length() const { return static_cast<float>(frames()) / static_cast<float>(frequency_); }
    const std::vector<float>& samples() const { return samples_; }

    AudioClip(std::string name, std::vector<float> samples, int channels, int frequency)
        : name_(std::move(name)), samples_(std::move(samples)), channels_(channels), frequency_(frequency) {}

private:
    std::string name_;
    std::vector<float> samples_;
    int channels_ = 1;
    int frequency_ = kSampleRate;
};
