#pragma once
// Names of the object-pool templates the scene builders register and the match spawns from.
#include <string>

#include "content/bot_ant_type.h"

namespace TemplateNames {
inline const std::string kMyNest = "MyNest";
inline const std::string kNest = "Nest";
inline const std::string kMyMainAnt = "MyMainAnt";
inline const std::string kAntChild = "AntChild";
// One leader template per bot strategy: "BotLeader_DUMB", "BotLeader_OPTIMIZER"...
inline std::string BotLeader(BotAntType type) { return "BotLeader_" + BotAntTypeName(type); }
}  // namespace TemplateNames
