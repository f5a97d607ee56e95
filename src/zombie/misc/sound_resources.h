#pragma once
// The level's sound player: one audio source for every sound, so a new one cuts off the last.
#include <functional>
#include <memory>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/core/object.h"

class soundResources : public Behaviour {
public:
    std::shared_ptr<const AudioClip> clip;
    // The program's effects switch; unset: effects on. Off: nothing plays (the clip is still chosen).
    static inline std::function<bool()> effectsOn;

    void play(const std::string& str);
    int played() const { return played_; }

private:
    int played_ = 0;
};

// The zombie game's clips under "sounds/", synthesised once; nullptr for an unknown path.
std::shared_ptr<const AudioClip> LoadZombieSound(const std::string& path);
bool IsZombieSound(const std::string& clipName);
