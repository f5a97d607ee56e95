#pragma once
// A colony's number. TEAM_1 is always the player; bot teams are numbered from 2 upward.
// A generated level lines up ten bots, so the last one has the value 11, one past TEAM_10:
// the enumeration holds any 32-bit value, and the catalogue carries colours for it.
#include <cstdint>
#include <string>

enum class Faction : int32_t {
    NONE = 0,
    TEAM_1 = 1,
    TEAM_2 = 2,
    TEAM_3 = 3,
    TEAM_4 = 4,
    TEAM_5 = 5,
    TEAM_6 = 6,
    TEAM_7 = 7,
    TEAM_8 = 8,
    TEAM_9 = 9,
    TEAM_10 = 10,
};

inline constexpr int kMaxFactionValue = 11;  // the tenth bot of a generated level

inline constexpr int FactionValue(Faction f) { return static_cast<int32_t>(f); }
inline constexpr Faction FactionFromValue(int value) { return static_cast<Faction>(value); }

// "NONE", "TEAM_1" ... "TEAM_10"; a value without a name gives its digits ("11").
std::string FactionName(Faction f);
