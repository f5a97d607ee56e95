#pragma once
// The game's synthesised sounds, shared: "click", "level_up", "win", "lose", "tune" (a looping
// major-key melody over a bass line) and the small feedback sounds of play, "pick_up", "delivery",
// "team_full", "recruit" and "theft". The first call sets them all going on threads of their own, so
// start-up does not wait for them (where there are no threads, each is made on demand, a clip at a time,
// the long tune a slice at a time); a source asked to play one before it is ready starts once it is.
// Once made they are kept in the data folder, so later starts read them instead of making them.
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
    // The samples of one sound made afresh, without the data folder's cache; empty for an unknown name.
    static std::vector<float> Make(std::string_view name);
    // The same made a slice a call (the long ones in many slices, the others in one); null for an
    // unknown name.
    static AudioClip::MakeSlice MakeInSlices(std::string_view name);
    // Waits until all of them are made (tests and tools that need them complete at once).
    static void WaitUntilReady();

    static std::shared_ptr<const AudioClip> Click();
    static std::shared_ptr<const AudioClip> LevelUp();
    static std::shared_ptr<const AudioClip> Win();
    static std::shared_ptr<const AudioClip> Lose();
    static std::shared_ptr<const AudioClip> Tune();
    static std::shared_ptr<const AudioClip> PickUp();
    static std::shared_ptr<const AudioClip> Delivery();
    static std::shared_ptr<const AudioClip> TeamFull();
    static std::shared_ptr<const AudioClip> Recruit();
    static std::shared_ptr<const AudioClip> Theft();

    // The samples of one sound from the cache file in `folder` ("sounds/NAME.pcm"), made by `make`
    // and written there when the file is missing, of another make or damaged. An empty folder, or
    // one that cannot be written, only means the sound is made every time.
    static std::vector<float> CachedSamples(const std::string& folder, std::string_view name,
                                            std::vector<float> (*make)());
    // The same for a sound made in slices: the first slice reads the file and is the last when the file
    // holds the sound; otherwise the slices of `start` follow, and the last of them writes the file.
    static AudioClip::MakeSlice CachedSlices(const std::string& folder, std::string_view name,
                                             AudioClip::MakeSlice (*start)());

    static constexpr float kTuneBpm = 112.f;
    static constexpr int kTuneBars = 8;
};
