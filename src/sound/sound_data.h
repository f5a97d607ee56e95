#pragma once
// One row of the sound controller's effect table.
#include <memory>

#include "platform/audio/audio_clip.h"
#include "sound/sound_enum.h"

struct SoundData {
    SoundEnum name = SoundEnum::NONE;
    std::shared_ptr<const AudioClip> sound;
    float volume = -1.f;  // 0 to 1; -1 plays at full volume
};
