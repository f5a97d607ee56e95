#pragma once
// The city's events on the engine's event stream, and how the console shows them.
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

namespace ZombieEvents {
// Console lines for the events below. Conversions, kills and captures stay off the console one by one (the
// file and the capture keep every one): kills and captures are told in a "fights:" batch before the next
// hordes line or the next outcome, conversions show in the hordes' sizes. The city's scene loading after a
// result reads "game over: level N WON, C coins stored; level N+1 loads".
void InstallReadable();
// A horde's name as the console shows it: "You" for the player's.
std::string ShownName(const std::string& horde);
// "A", "A and B", "A, B and C".
std::string JoinNames(const std::vector<std::string>& names);
// The kills and captures since the last batch, as one "fights:" line (wrapped within 100 columns); false
// when there were none.
bool FlushFights();
// The periodic summary: the fights batch, then "hordes: You 12, Carmen 9" (horde names as in the events),
// left out when neither a fight nor a size changed since the last one.
void PrintHordes(const std::vector<std::pair<std::string, int>>& sizes);

void LevelStart(int level, const std::string& city, const std::vector<std::string>& rivals);
void Convert(const std::string& horde, const glm::vec3& at);
void Kill(const std::string& victim, const std::string& killer, bool destroyed);
void Capture(const std::string& from, const std::string& to);
void RivalDestroyed(const std::string& name);
void PlayerHordeEmpty();
// A level's result: its number, the game seconds since its start, the coin balance stored at that moment.
void LevelWon(int level, double seconds, int coins);
void LevelLost(int level, double seconds, int coins);
}  // namespace ZombieEvents
