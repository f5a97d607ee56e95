#pragma once
// The game's synthesised sounds, shared: "click", "level_up", "win", "lose" and "tune" (a looping
// major-key melody over a bass line). The first call sets all five going on threads of their own, so
// start-up does not wait for them; a source asked to play one before it is ready starts once it is.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"

class SynthLibrary {
public:
    // nullptr for a name that is not in the library.
    static std::shared_ptr<const AudioClip> Get(std::string_view name);
    static const std::vector<std::string>& Names();
    // Waits until all five are made (tests and tools that need them complete at once).
    static void WaitUntilReady();

    static std::shared_ptr<const AudioClip> Click();
    static std::shared_ptr<const AudioClip> LevelUp();
    static std::shared_ptr<const AudioClip> Win();
    static std::shared_ptr<const AudioClip> Lose();
    static std::shared_ptr<const AudioClip> Tune();

    static constexpr float kTuneBpm = 112.f;
    static constexpr int kTuneBars = 8;
};
