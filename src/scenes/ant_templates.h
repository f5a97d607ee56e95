#pragma once
// Object-pool templates of a match (leaders per strategy, followers, sugar cubes, nests, scoreboard
// rows), assembled from the catalogue's template values, and the physics layers they use.
#include "content/bot_ant_type.h"
#include "content/templates.h"

class Catalogue;
class GameObject;
class MainAnt;

namespace AntLayers {
inline constexpr int kMap = 8;
inline constexpr int kSugar = 10;
inline constexpr int kAntBody = 11;
inline constexpr int kTeamVolume = 12;
inline constexpr int kNest = 13;
// Which layers meet: ant bodies touch sugar, nests and team volumes; team volumes touch each other.
void Apply();
}  // namespace AntLayers

// (Re)registers every template of a match; call before a match scene builds its objects.
void RegisterAntTemplates(const Catalogue& catalogue);

// Adds the strategy behaviour of a bot type to a leader object (a plain leader when the type has
// no strategy class); returns it as a MainAnt.
MainAnt& AddBotLeaderBehaviour(GameObject& go, BotAntType type, const BotTemplate& values);
