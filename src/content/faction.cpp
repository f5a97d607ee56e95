/*
 * Names factions 0 to 10 and writes other values, negatives included, as digits.
 */
#include "content/faction.h"

std::string FactionName(Faction f) {
    const int v = FactionValue(f);
    if (v == 0) return "NONE";
    if (v >= 1 && v <= 10) return "TEAM_" + std::to_string(v);
    return std::to_string(v);
}
