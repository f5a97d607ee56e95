#pragma once
// The bot strategies a level can line up.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class BotAntType : int32_t {
    NONE = 0,
    DUMB = 1,
    HARRASER = 2,
    HALF_BUILDER = 3,
    FULL_BUILDER = 4,
    RANDOM_BUILDER = 5,
    OPTIMIZER = 6,
};

inline constexpr int kBotAntTypeCount = 6;  // DUMB to OPTIMIZER

// The enumeration's own name ("DUMB"), as written in content files; digits for a value without one.
std::string BotAntTypeName(BotAntType type);
// The name shown for a bot of this type ("Fool"); NONE and unnamed values give BotAntTypeName.
std::string BotAntTypeDisplayName(BotAntType type);
// Reads an enumeration name ("DUMB"); NONE and unknown names give nothing.
std::optional<BotAntType> ParseBotAntType(std::string_view name);
