/*
 * Turns bot types into text and back through one table, which the three functions scan from the
 * top. A value without a row prints as its digits, so 9 gives "9" from both name functions.
 */
#include "content/bot_ant_type.h"

#include <array>

namespace {
struct BotAntTypeNames {
    BotAntType type;
    const char* name;
    const char* displayName;
};
constexpr std::array<BotAntTypeNames, 7> kNames{{
    {BotAntType::NONE, "NONE", "NONE"},
    {BotAntType::DUMB, "DUMB", "Fool"},
    {BotAntType::HARRASER, "HARRASER", "Harrasher"},
    {BotAntType::HALF_BUILDER, "HALF_BUILDER", "HalfBuilder"},
    {BotAntType::FULL_BUILDER, "FULL_BUILDER", "FullBuilder"},
    {BotAntType::RANDOM_BUILDER, "RANDOM_BUILDER", "RandomBuilder"},
    {BotAntType::OPTIMIZER, "OPTIMIZER", "Optimizer"},
}};
}  // namespace

std::string BotAntTypeName(BotAntType type) {
    for (const auto& n : kNames)
        if (n.type == type) return n.name;
    return std::to_string(static_cast<int32_t>(type));
}

std::string BotAntTypeDisplayName(BotAntType type) {
    for (const auto& n : kNames)
        if (n.type == type) return n.displayName;
    return BotAntTypeName(type);
}

std::optional<BotAntType> ParseBotAntType(std::string_view name) {
    // NONE has a row for printing but is skipped here, so "NONE" parses to nothing. The match is
    // exact: "dumb" fails.
    for (const auto& n : kNames)
        if (n.type != BotAntType::NONE && name == n.name) return n.type;
    return std::nullopt;
}
