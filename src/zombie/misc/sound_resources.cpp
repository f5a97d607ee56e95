/*
 * Synthesises the game's sound clips on demand and plays them by name. Both play and
 * LoadZombieSound reach ZombieSoundNamed, which checks the name against kNames, then builds the
 * samples through Make once and keeps the clip in a shared map. Later requests for that name get
 * the same clip.
 */
#include "zombie/misc/sound_resources.h"

#include <map>
#include <mutex>
#include <string_view>

#include "platform/audio/audio_source.h"
#include "platform/audio/synth.h"
#include "platform/core/log.h"

namespace {

// Short synthesised effects: growls for the horde, a yelp for a civilian, a pop for a shot.
std::vector<float> Make(const std::string& n) {
    using namespace Synth;
    if (n == "zombie_atk") {
        auto s = Sweep(180.f, 90.f, 0.18f, Wave::Saw, 0.5f, {0.005f, 0.05f, 0.6f, 0.08f});
        LowPass(s, 1200.f);
        return s;
    }
    if (n == "zombie_die") {
        auto s = Sweep(140.f, 50.f, 0.45f, Wave::Square, 0.4f, {0.01f, 0.1f, 0.5f, 0.15f});
        LowPass(s, 800.f);
        return s;
    }
    if (n == "zombie_recover") return Sweep(200.f, 320.f, 0.25f, Wave::Triangle, 0.4f);
    if (n == "people_scream") return Sweep(900.f, 1400.f, 0.3f, Wave::Triangle, 0.35f, {0.01f, 0.05f, 0.8f, 0.1f});
    if (n == "shoot") {
        auto s = Noise(0.08f, 0.4f, {0.001f, 0.03f, 0.2f, 0.04f}, 7);
        Synth::MixInto(s, Tone(520.f, 0.06f, Wave::Square, 0.2f));
        return s;
    }
    if (n == "coin") return Sequence({{84, 0.5f}, {91, 1.f}}, 480.f, Wave::Square, 0.3f, {});
    return {};
}

// Each name here needs its own branch in Make; without one it would count as known but get a clip
// made from no samples.
const char* const kNames[] = {"zombie_atk", "zombie_die", "zombie_recover", "people_scream", "shoot", "coin"};

}  // namespace

bool IsZombieSound(const std::string& clipName) {
    for (const char* n : kNames)
        if (clipName == n) return true;
    return false;
}

namespace {
// The clip of a known sound's name, made on its first use; the lookup itself allocates nothing.
std::shared_ptr<const AudioClip> ZombieSoundNamed(std::string_view n) {
    static std::mutex mutex;
    // std::less<> lets find take the string_view directly, without building a std::string first.
    static std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> made;
    bool known = false;
    for (const char* k : kNames) known = known || n == k;
    // Unknown names leave before the lock and never enter the map.
    if (!known) return nullptr;
    // Held through creation too, so two threads asking for a new name cannot both build it.
    std::lock_guard<std::mutex> lock(mutex);
    auto it = made.find(n);
    if (it == made.end()) {
        const std::string name(n);
        it = made.emplace(name, AudioClip::Create(name, Make(name))).first;
    }
    return it->second;
}
}  // namespace

std::shared_ptr<const AudioClip> LoadZombieSound(const std::string& path) {
    constexpr std::string_view prefix = "sounds/";
    // Searching back from position 0 matches only at the very start: "sounds/coin" gives "coin",
    // while "coin" alone gives nullptr.
    if (path.rfind(prefix, 0) != 0) return nullptr;
    return ZombieSoundNamed(std::string_view(path).substr(prefix.size()));
}

void soundResources::play(const std::string& str) {
    // An unknown name also clears the clip chosen before.
    clip = ZombieSoundNamed(str);
    if (!clip) {
        Log::Error("1");
        return;
    }
    if (effectsOn && !effectsOn()) return;
    auto* source = GetComponent<AudioSource>();
    // The audio source is added on the first sound and reused afterwards.
    if (!source) source = &gameObject().AddComponent<AudioSource>();
    source->clip = clip;
    source->Play();
    // Counts only sounds handed to the source, not unknown names or those held back by the effects
    // switch.
    ++played_;
}
