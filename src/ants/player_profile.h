#pragma once
// How a kind of player plays, for the autopilot: what it can see, how quickly it reacts, how well it
// steers, how it picks a cube and when it heads home. Profiles are content (profiles.json); the
// default profile is the plain autopilot ("expert"), which sees the whole map and reacts at once.
//   auto profiles = LoadPlayerProfiles(dir, result);   // errors name the file and the field
//   PlayerProfile::selected = *FindPlayerProfile(*profiles, "casual");
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/content_error.h"

struct PlayerProfile {
    std::string name = "expert";
    bool seesWholeMap = true;       // false: only what the camera shows counts
    float viewMargin = 0.f;         // share of the screen at each edge that goes unnoticed
    float reactionMin = 0.f;        // seconds before a new decision is acted on, drawn per decision
    float reactionMax = 0.f;        //   uniformly from [reactionMin, reactionMax]
    float steerNoiseDegrees = 0.f;  // the joystick's direction wanders by up to this much
    float steerNoiseSeconds = 0.4f; // how long one wander lasts
    float turnDegreesPerSecond = 0.f;  // 0: the joystick turns at once
    int chooseAmong = 1;            // picks at random among the few best cubes
    float stickChance = 0.f;        // chance to keep a reachable target when a better one shows
    float planAhead = 1.f;          // chance that the next cube after one taken is chosen already (no reaction)
    float deliverShare = 0.8f;      // heads home once the team carries this share of its capacity

    // The plain autopilot: the old behaviour, draw for draw.
    bool reactsAtOnce() const { return reactionMax <= 0.f; }

    // The profile an autopilot takes when it starts; the expert when none was named.
    static std::optional<PlayerProfile> selected;
};

// The profiles' own random numbers, apart from the match's generator so that a profile's draws do
// not shift the match's, seeded from the run's seed so that a profile run repeats.
class ProfileRandom {
public:
    explicit ProfileRandom(uint64_t seed = 0) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t Next();
    float Range(float minInclusive, float maxInclusive);
    int Range(int minInclusive, int maxExclusive);  // min when max <= min
    float value() { return Range(0.f, 1.f); }

private:
    uint64_t s_[2] = {0, 0};
};

inline constexpr const char* kPlayerProfilesFile = "profiles.json";

// The profiles of a content directory (the shipped one when dir is empty); nothing after reporting
// into result what is wrong, by file and field.
std::optional<std::vector<PlayerProfile>> LoadPlayerProfiles(const std::string& dir, LoadResult& result);
// Reads and checks a parsed profiles document; source names it in the errors.
std::optional<std::vector<PlayerProfile>> ReadPlayerProfiles(const std::string& source, const nlohmann::json& doc,
                                                             LoadResult& result);
const PlayerProfile* FindPlayerProfile(const std::vector<PlayerProfile>& profiles, const std::string& name);
// "novice, casual, expert"
std::string PlayerProfileNames(const std::vector<PlayerProfile>& profiles);
