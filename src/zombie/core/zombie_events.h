#pragma once
// The city's events on the engine's event stream, and how the console shows them.
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace ZombieEvents {
// Console lines for the events below.
void InstallReadable();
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
